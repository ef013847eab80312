/*
 * Routes each procedure answer by the URI that was called. The device-accounts answer is read into
 * at most one Event_DevicesRegistered, and the info-addresses answer is written to the log line by
 * line; any other URI only leaves the debug trace line. Each reader runs inside
 * RunLoggingExceptions, so a mistyped value writes one exception line and ends that answer. The
 * accounts event is pushed only after the whole answer has been read, so a failure part-way queues
 * nothing.
 */
#include "engine/result_dispatch.h"

#include <fmt/format.h>

#include <optional>

#include "engine/guarded.h"
#include "engine/json_values.h"

namespace talkgate {

namespace json = boost::json;

namespace {

constexpr std::string_view kDeviceAccounts = "com.quillon.system.device_accounts";
constexpr std::string_view kInfoAddresses = "com.quillon.system.info.addresses";

// The three lines that show an answer; `write` takes a function that composes a line.
template <class Write>
void WriteResultDump(const ProcedureResult& result, Write&& write) {
  // The two counts are the top-level sizes of the positional list and the dictionary, not the
  // number of accounts.
  write([&] { return fmt::format("rpc_call_cb.Args_list: {}", result.args.size()); });
  write([&] { return fmt::format("rpc_call_cb.Args_dict: {}", result.kwargs.size()); });
  write([&] {
    return fmt::format("rpc_call_cb: , args_list: {}, args_dict:{}\n", JsonTextForLog(result.args),
                       JsonTextForLog(result.kwargs));
  });
}

// Counts the elements of the array elements only, skipping the same non-arrays the reading loop
// skips, so the station vector is sized exactly once.
std::size_t AccountsIn(const json::array& args) {
  std::size_t count = 0;
  for (const json::value& element : args)
    if (const json::array* accounts = element.if_array()) count += accounts->size();
  return count;
}

void WriteInterface(const json::object& nic, const TranslatorLog& log) {
  // An absent key gives empty text, but any non-string value, null included, throws and ends the
  // logging of the whole answer.
  const std::string_view address = StringIfPresent(nic, "address").value_or("");
  const std::string_view operstate = StringIfPresent(nic, "operstate").value_or("");
  log.always(fmt::format("Connect Platform. MAC-Address: {}. Operstate: {}", address, operstate));
  const json::value* addr_info = nic.if_contains("addr_info");
  if (!addr_info) return;
  // Without "addr_info" only the MAC line is written; an "addr_info" that is present but not an
  // array throws.
  if (!addr_info->is_array()) throw JsonTypeMismatch("\"addr_info\"", "array", addr_info->kind());
  for (const json::value& port_value : addr_info->get_array()) {
    const json::object& port = ObjectOf(port_value, "an address of \"addr_info\"");
    const std::string_view label = StringIfPresent(port, "label").value_or("");
    const std::string_view local = StringIfPresent(port, "local").value_or("");
    // Ports of an interface that is not exactly "UP", or ports without a label, are still read, so
    // a mistyped port throws even when nothing would be written for it.
    if (operstate == "UP" && !label.empty())
      log.always(fmt::format("Connect Platform. IP Port Name: {}. Port Address: {}", label, local));
  }
}

void ReadDeviceAccounts(const ProcedureResult& result, const TranslatorLog& log, EventQueue& queue) {
  log.debug("rpc_callback_DevicesRegistered() invoked.");
  if (result.was_error) {
    log.always("rpc_callback_DevicesRegistered(): was error");
    return;
  }
  // The composer goes to log.debug unevaluated, so the dump text is only built when debug logging
  // takes it.
  WriteResultDump(result, [&](auto compose) { log.debug(compose); });

  // Kept empty until an account appears, so an answer without accounts queues no event rather than
  // an empty one.
  std::optional<InternalEvent> event;  // made at the first station account
  for (const json::value& element : result.args) {
    const json::array* accounts = element.if_array();
    if (!accounts) continue;
    for (const json::value& account_value : *accounts) {
      const json::object& account = ObjectOf(account_value, "a station account");
      const auto dirno = StringIfPresent(account, "dirno");
      // An absent state counts as unreachable, as does any text other than exactly "reachable".
      const auto state = StringIfPresent(account, "state");
      log.debug([&] {
        return fmt::format("Device Registered. Dir-No: {}{}{}", dirno.value_or(""), state ? ". State: " : "",
                           state.value_or(""));
      });
      if (!event) {
        event.emplace();
        event->kind = EventKind::Event_DevicesRegistered;
        event->stations.reserve(AccountsIn(result.args));
      }
      // For example, dirno "1001" with state "reachable" gives {1001, true}; an absent dirno gives
      // station 0.
      event->stations.push_back({StationNumberOf(dirno.value_or("")), state && *state == "reachable"});
    }
  }
  if (event) queue.push(std::move(*event));
}

void ReadInfoAddresses(const ProcedureResult& result, const TranslatorLog& log) {
  log.always("rpc_callback_InfoAddresses() invoked.");
  if (result.was_error) {
    log.always("rpc_callback_InfoAddresses(): was error");
    return;
  }
  // Here each line is composed at once, because this answer is logged whatever the debug switch
  // says.
  WriteResultDump(result, [&](auto compose) { log.always(compose()); });
  for (const json::value& element : result.args) {
    const json::array* interfaces = element.if_array();
    if (!interfaces) continue;
    for (const json::value& nic : *interfaces) WriteInterface(ObjectOf(nic, "a network interface"), log);
  }
}

}  // namespace

void DispatchProcedureResult(std::string_view uri, const ProcedureResult& result, const TranslatorLog& log,
                             EventQueue& queue) {
  log.debug([&] { return fmt::format("Remote Procedure call: {}", uri); });
  // URIs are matched exactly, so a URI that differs even in case falls through both branches.
  if (uri == kInfoAddresses) {
    log.debug("Received Info Addresses");
    rpc_callback_InfoAddresses(result, log);
  } else if (uri == kDeviceAccounts) {
    log.debug("Received Devices Registered");
    rpc_callback_DevicesRegistered(result, log, queue);
  }
}

void rpc_callback_DevicesRegistered(const ProcedureResult& result, const TranslatorLog& log,
                                    EventQueue& queue) noexcept {
  RunLoggingExceptions(log, "rpc_callback_WampDeviceList. Exception: ", "rpc_callback_WampDeviceList. Exception ...",
                       [&] { ReadDeviceAccounts(result, log, queue); });
}

void rpc_callback_InfoAddresses(const ProcedureResult& result, const TranslatorLog& log) noexcept {
  RunLoggingExceptions(log, "rpc_callback_InfoAddresses. Exception: ", "rpc_callback_InfoAddresses. Exception ...",
                       [&] { ReadInfoAddresses(result, log); });
}

}  // namespace talkgate
