'use strict'
// Router certificates, made once and kept in the state folder:
//  - "self-signed": the normal platform certificate, with the platform's IP
//    address in subjectAltName (made again when the address is not in it or
//    it has expired);
//  - "unknown-ca": a certificate from a throwaway CA that no client trusts,
//    for testing that clients refuse an unknown issuer. The router sends the
//    leaf with its intermediate, so a client misses only the root: OpenSSL
//    reports "unable to get local issuer certificate" (20). The CA keys are
//    discarded; the root certificate is kept so a test can trust it on purpose.

const fs = require('fs')
const path = require('path')
const net = require('net')
const crypto = require('crypto')
const selfsigned = require('selfsigned')

const CERTIFICATE_KINDS = ['self-signed', 'unknown-ca']
const VALIDITY_DAYS = 825

function subjectAltNames (address) {
  const names = [{ type: 2, value: 'localhost' }]
  if (net.isIP(address)) names.push({ type: 7, ip: address })
  else names.push({ type: 2, value: address })
  return names
}

function validity () {
  const notBeforeDate = new Date(Date.now() - 60 * 1000)
  const notAfterDate = new Date(notBeforeDate.getTime() + VALIDITY_DAYS * 24 * 3600 * 1000)
  return { notBeforeDate, notAfterDate }
}

async function makeLeaf (address, ca) {
  return selfsigned.generate([{ name: 'commonName', value: address }], {
    keyType: 'ec',
    algorithm: 'sha256',
    ...validity(),
    ...(ca ? { ca: { key: ca.private, cert: ca.cert } } : {}),
    extensions: [
      { name: 'basicConstraints', cA: false, critical: true },
      { name: 'keyUsage', digitalSignature: true, keyEncipherment: true, critical: true },
      { name: 'extKeyUsage', serverAuth: true },
      { name: 'subjectAltName', altNames: subjectAltNames(address) }
    ]
  })
}

async function makeCa (commonName, issuer) {
  return selfsigned.generate([{ name: 'commonName', value: commonName }], {
    keyType: 'ec',
    algorithm: 'sha256',
    ...validity(),
    ...(issuer ? { ca: { key: issuer.private, cert: issuer.cert } } : {}),
    extensions: [
      { name: 'basicConstraints', cA: true, critical: true },
      { name: 'keyUsage', keyCertSign: true, cRLSign: true, digitalSignature: true, critical: true }
    ]
  })
}

function coversAddress (certPem, address) {
  const cert = new crypto.X509Certificate(certPem)
  const names = net.isIP(address) ? cert.checkIP(address) : cert.checkHost(address)
  return Boolean(names) && new Date(cert.validTo) > new Date()
}

function filesOf (dir, kind) {
  const base = kind === 'self-signed' ? 'router' : 'router-unknown-ca'
  return {
    certFile: path.join(dir, `${base}-cert.pem`),
    keyFile: path.join(dir, `${base}-key.pem`),
    caFile: kind === 'self-signed' ? path.join(dir, `${base}-cert.pem`) : path.join(dir, `${base}-issuer.pem`)
  }
}

// -> { cert, key, ca, certFile, keyFile, caFile }; `ca` is what a client
// would have to trust to accept the router.
async function routerCertificate ({ dir, address, kind = 'self-signed' }) {
  if (!CERTIFICATE_KINDS.includes(kind)) throw new Error(`unknown certificate kind ${kind}`)
  const files = filesOf(dir, kind)
  const present = [files.certFile, files.keyFile, files.caFile].every((file) => fs.existsSync(file))
  if (!present || !coversAddress(fs.readFileSync(files.certFile, 'utf8'), address)) {
    fs.mkdirSync(dir, { recursive: true })
    if (kind === 'unknown-ca') {
      const root = await makeCa('Throwaway Test Root CA')
      const intermediate = await makeCa('Throwaway Test Issuing CA', root)
      const leaf = await makeLeaf(address, intermediate)
      fs.writeFileSync(files.keyFile, leaf.private, { mode: 0o600 })
      fs.writeFileSync(files.certFile, `${leaf.cert.trim()}\n${intermediate.cert.trim()}\n`)
      fs.writeFileSync(files.caFile, root.cert)
    } else {
      const leaf = await makeLeaf(address)
      fs.writeFileSync(files.keyFile, leaf.private, { mode: 0o600 })
      fs.writeFileSync(files.certFile, leaf.cert)
    }
  }
  return {
    ...files,
    cert: fs.readFileSync(files.certFile, 'utf8'),
    key: fs.readFileSync(files.keyFile, 'utf8'),
    ca: fs.readFileSync(files.caFile, 'utf8')
  }
}

module.exports = { routerCertificate, CERTIFICATE_KINDS }
