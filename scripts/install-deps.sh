#!/usr/bin/env bash
# Installs what building, testing and the demo need, and nothing twice: Debian
# packages that are missing (as root, through apt-get) and the simulator's npm
# packages (npm ci) when its lock file has changed since the last install.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  cmake g++ make pkg-config curl iproute2
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libboost1.81-dev libboost-json1.81-dev
  libssl-dev openssl ca-certificates
  libcurl4-openssl-dev libjson-c-dev
  libspdlog-dev libfmt-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql postgresql
  clang libclang-rt-14-dev mingw-w64-tools
)
# Node.js 20 and npm come with the machine; Debian's own nodejs is only a fallback.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps: run 'sudo make deps' (or install them with apt-get) and try again." >&2
    exit 1
  fi
  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The simulator's packages, reinstalled only when the lock file changed.
simulator="$top/simulator"
if [[ -f "$simulator/package-lock.json" ]]; then
  stamp="$simulator/node_modules/.talkgate-lock"
  if [[ ! -f "$stamp" ]] || ! cmp -s "$simulator/package-lock.json" "$stamp"; then
    echo "install-deps: installing the simulator's npm packages"
    (cd "$simulator" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$simulator/package-lock.json" "$stamp"
  fi
fi
