/*
 * Runs one host session on the main thread. It checks drive C, keeps the communication classes
 * registered for the session's lifetime, creates and configures the translator with the event
 * sink, and initialises it on a second thread while stops and commands are still read. It then
 * polls at the interval and runs commands and due script steps between polls until a stop, a quit,
 * the poll count or the end of all input, and closes. The sink handler runs on translator threads
 * and shares only the atomic polls_started_ and the self-locking display_ with the main thread.
 */
#include "host_console.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "commands.h"
#include "drive_check.h"
#include "event_sink.h"
#include "host_comm/communication_classes.h"
#include "hresult_text.h"
#include "operator_display.h"
#include "panel_type_lookup.h"
#include "translator_session.h"
#include "win32/com.h"
#include "win32/drive.h"
#include "win32/registry.h"

namespace host_console {

using namespace win32;
using Clock = std::chrono::steady_clock;

namespace {

// A close that reaches the translator before its login loop has started can be lost,
// so it is repeated while the initialisation has not returned, less and less often:
// the client start after a successful login also takes its time.
constexpr std::chrono::milliseconds kFirstCloseRepeat{250};
constexpr std::chrono::milliseconds kLongestCloseRepeat{4000};

// The most significant byte comes first: 0xC0A80001 becomes 192.168.0.1.
std::string dotted(std::uint32_t address) {
  return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
}

enum class InitOutcome {
  Ready,    // initialised
  Stopped,  // closed while it initialised
  Failed,   // the translator refused the initialisation
};
enum class Phase { Initialising, Running };

class HostConsole {
 public:
  // script_ and player_ refer to the same Script held by reference, so the script has to outlive
  // the console. The display gets a terminal board only when the streams name an events terminal.
  HostConsole(const ConsoleOptions& options, ConsoleStreams streams, Wakeups& wakeups, const Script& script)
      : options_(options),
        streams_(streams),
        wakeups_(wakeups),
        script_(script),
        player_(script),
        display_(streams.events, options.json, terminal_board(streams)) {}

  int run() {
    report_script();
    if (const auto problem = drive_c_problem()) {
      say(*problem);
      return 1;
    }
    // The inner scope destroys classes only after run_translator has closed the session, so
    // live_objects counts what the translator still holds, and CoFreeUnusedLibraries comes after
    // that.
    int code = 1;
    {
      host_comm::CommunicationClasses classes;
      code = run_translator();
      if (const auto left = classes.live_objects(); left != 0)
        say(fmt::format("warning: the translator did not release {} communication object(s)", left));
    }
    CoFreeUnusedLibraries();
    return code;
  }

 private:
  int run_translator() {
    // An event delivered during the 17th poll is stamped 17. Events delivered during the
    // initialisation are stamped 0.
    const auto sink = CEventSink::Create([this](HostEvent event) {
      event.poll = polls_started_;
      event.received = std::chrono::system_clock::now();
      display_.show(event);
    });
    const auto clsid = translator_class();
    if (!clsid) return 1;
    // The session is held in an optional so that it can be built inside the try; a ComError from
    // creation or configuration is explained and ends the run with 1.
    std::optional<TranslatorSession> session;
    try {
      session.emplace(*clsid, sink.get());
      session->configure(options_.panel_id, options_.platform_address, options_.port);
    } catch (const ComError& error) {
      explain(error, *clsid);
      return 1;
    }
    say(fmt::format("created {} and advised the event sink", format_guid(*clsid)));

    // A failure here is only reported; the initialisation is tried regardless.
    if (const HRESULT hr = session->create_communication_object(); FAILED(hr))
      say(fmt::format("Vrt_CreateCommunicationObject failed with {}", describe_hresult(hr)));

    const InitOutcome outcome = initialise(*session);
    display_.end_batch();
    // A Ready outcome is not polled when stopping_ was set in the same wake in which the
    // initialisation ended, for example by a quit typed just before the login.
    if (outcome == InitOutcome::Ready && !stopping_) poll_until_stopped(*session);
    // A stop during the initialisation has closed the translator already.
    if (outcome != InitOutcome::Stopped) session->close();
    display_.end_batch();
    say(fmt::format("closed after {} poll(s)", polls_started_.load()));
    return outcome == InitOutcome::Failed ? 1 : 0;
  }

  InitOutcome initialise(TranslatorSession& session) {
    say(fmt::format("initialising: waiting for the platform login at {}", dotted(options_.platform_address)));
    std::atomic<HRESULT> result{S_OK};
    // Vrt_InitCommunication blocks until the platform login, so it runs on its own thread and
    // reports its end through wakeups_, which ends the wait in the loop below.
    std::thread init([&] {
      result = session.init_communication();
      wakeups_.notify_init_done();
    });
    // Empty until the first close; after that, the time at which the close is repeated if the
    // initialisation still has not returned.
    std::optional<Clock::time_point> next_close;  // set once closing
    auto close_repeat = kFirstCloseRepeat;
    try {
      for (;;) {
        const auto wake = wakeups_.wait(next_close);
        input_ended_ = input_ended_ || wake.input_ended;
        // Lines are handled before the init_done check, so commands read in the same wake are
        // still answered. Commands that need the link get the still-initialising reply.
        if (handle_lines(wake.lines, session, Phase::Initialising) || wake.stop || typed_and_scripted_all() ||
            display_.failed())
          stopping_ = true;
        if (wake.init_done) break;
        // The first close comes as soon as stopping_ is set. Later closes come only once
        // next_close has passed, so input or a signal arriving earlier does not cause an extra
        // close.
        if (!next_close) {
          if (!stopping_) continue;
          say("closing while the translator initialises");
        } else {
          if (Clock::now() < *next_close) continue;
          say("the initialisation has not ended yet; closing again");
        }
        session.close();
        // The first close keeps 250 ms, and each repeat doubles it: the gaps run 250, 500, 1000,
        // 2000, 4000, 4000 ms and so on.
        if (next_close) close_repeat = std::min(close_repeat * 2, kLongestCloseRepeat);
        next_close = Clock::now() + close_repeat;
      }
    } catch (...) {
      session.close();
      init.join();
      throw;
    }
    init.join();
    // Any close makes the outcome Stopped, whatever the initialisation returned, and
    // run_translator then skips its own close.
    if (next_close) return InitOutcome::Stopped;
    if (FAILED(result.load())) {
      say(fmt::format("Vrt_InitCommunication failed with {}", describe_hresult(result)));
      return InitOutcome::Failed;
    }
    return InitOutcome::Ready;
  }

  void poll_until_stopped(TranslatorSession& session) {
    say(options_.polls ? fmt::format("polling every {} ms, {} time(s)", options_.interval.count(), *options_.polls)
                       : fmt::format("polling every {} ms", options_.interval.count()));
    // The first poll is due at once, and the script's clock starts at that same instant, so step
    // times count from the first poll.
    auto next = Clock::now();
    player_.start(next);
    HRESULT last = S_OK;
    while (!options_.polls || polls_started_ < *options_.polls) {
      // At least one look per poll, so that a poll slower than the interval cannot
      // shut out stops and commands.
      do {
        const auto due = player_.next_due();
        // The wait ends at whichever comes first, the next poll or the next script step, so steps
        // run on time between polls.
        const auto wake = wakeups_.wait(due ? std::min(next, *due) : next);
        input_ended_ = input_ended_ || wake.input_ended;
        if (handle_lines(wake.lines, session, Phase::Running) || play_due_steps(session)) return;
        if (wake.stop || typed_and_scripted_all() || display_.failed()) return;
      } while (Clock::now() < next);
      // The count rises before the call, so events delivered during poll n carry n.
      ++polls_started_;
      const HRESULT hr = session.poll();
      display_.end_batch();
      // Report changes only: a failing poll would otherwise fill the screen.
      if (hr != last) say(fmt::format("Vrt_PollPanelForEvents returned {} at poll {}", describe_hresult(hr),
                                      polls_started_.load()));
      last = hr;
      // A late poll does not cause a burst of polls to catch up.
      next = std::max(next + options_.interval, Clock::now());
    }
  }

  // Executes the lines as commands; true when one of them asks to quit.
  bool handle_lines(const std::vector<std::string>& lines, TranslatorSession& session, Phase phase) {
    for (const auto& line : lines)
      if (execute(parse_command(line), session, phase)) return true;
    return false;
  }

  // Runs the script's steps that are due; true when one of them asks to quit.
  bool play_due_steps(TranslatorSession& session) {
    // Loops until no step is due, so several overdue steps run together after a slow poll.
    while (const ScriptStep* step = player_.take_due(Clock::now())) {
      say(fmt::format("{}:{}: {}", script_.name, step->line, step->text));
      if (execute(step->command, session, Phase::Running)) return true;
    }
    return false;
  }

  // The typed input has ended and the script has nothing left to run.
  bool typed_and_scripted_all() const { return input_ended_ && player_.done(); }

  void report_script() {
    if (script_.name.empty()) return;
    for (const auto& problem : script_.problems)
      say(fmt::format("{}:{}: {}; the line is skipped", script_.name, problem.line, problem.message));
    say(fmt::format("script {}: {} command(s), from the first poll on", script_.name, script_.steps.size()));
  }

  static std::unique_ptr<TerminalBoard> terminal_board(const ConsoleStreams& streams) {
    // A negative events_terminal means no terminal: the board then appears as lines after its
    // events. The lambda reads the terminal size again on each call.
    if (streams.events_terminal < 0) return nullptr;
    return std::make_unique<TerminalBoard>(streams.events,
                                           [fd = streams.events_terminal] { return terminal_size(fd); });
  }

  bool execute(const Command& command, TranslatorSession& session, Phase phase) {
    if (std::holds_alternative<QuitCommand>(command)) return true;
    if (const auto* error = std::get_if<CommandError>(&command)) {
      say(error->message);
    } else if (std::holds_alternative<HelpCommand>(command)) {
      streams_.messages << command_help() << std::flush;
    } else if (std::holds_alternative<std::monostate>(command)) {
      // a blank line
    } else if (std::holds_alternative<StationsCommand>(command)) {
      streams_.messages << display_.stations_reply() << std::flush;
    } else if (std::holds_alternative<CallsCommand>(command)) {
      streams_.messages << display_.calls_reply() << std::flush;
    } else if (phase == Phase::Initialising) {
      say("the translator is still initialising (waiting for the platform login); try again once it polls");
    } else if (const auto* call = std::get_if<PlaceCallCommand>(&command)) {
      const HRESULT hr = session.place_call(call->from, call->to, call->priority);
      say(fmt::format("call {} -> {}: {}", call->from, call->to,
                      hr == S_OK ? "requested"
                                 : describe_hresult(hr) + " (the link may not be up yet, or a station is unknown)"));
    } else if (const auto* cancel = std::get_if<CancelCallCommand>(&command)) {
      const HRESULT hr = session.cancel_call(cancel->station);
      say(fmt::format("cancel {}: {}", cancel->station,
                      hr == S_OK ? "requested"
                                 : describe_hresult(hr) + " (no call of that station, or the link is not up yet)"));
    } else if (std::holds_alternative<StatusCommand>(command)) {
      // Only the panel ID is filled in. The station states arrive as status events through the
      // sink rather than in status.
      talkgate::_SYSTEM_STATUS status{};
      status.si_PanelID = options_.panel_id;
      const HRESULT hr = session.system_status(status);
      say(fmt::format("status: {}; panel state {}, async status {}; the station states follow as status events",
                      describe_hresult(hr), status.sb_Devices[0], status.sb_AsyncStatus));
    }
    return false;
  }

  // The class to create: the one named on the command line, or the host's own choice.
  std::optional<win32::CLSID> translator_class() {
    if (options_.clsid) return options_.clsid;
    const auto found = find_panel_type_class();
    if (const auto* missing = std::get_if<PanelTypeNotFound>(&found)) {
      say(missing->reason);
      return std::nullopt;
    }
    const auto clsid = std::get<win32::CLSID>(found);
    say(fmt::format("the panel type \"Talkgate\" of the host database names the class {}", format_guid(clsid)));
    return clsid;
  }

  void explain(const ComError& error, const win32::CLSID& translator) {
    const std::string clsid = format_guid(translator);
    // Each known creation failure gets a hint on what to fix; any other HRESULT falls back to the
    // error's own text.
    switch (error.result()) {
      case REGDB_E_CLASSNOTREG:
        say(fmt::format("the class {} is not registered in {}. Register the translator first: "
                        "VRT_DRIVE_C={} vrt-regsvr path/to/libtalkgate.so",
                        clsid, registry_file().string(), drive_c_root().string()));
        break;
      case CO_E_DLLNOTFOUND:
        say(fmt::format("the library registered for {} (InprocServer32 in {}) cannot be loaded; "
                        "register it again with vrt-regsvr",
                        clsid, registry_file().string()));
        break;
      case CO_E_ERRORINDLL:
        say(fmt::format("the library registered for {} does not export DllGetClassObject", clsid));
        break;
      case CLASS_E_CLASSNOTAVAILABLE:
        say(fmt::format("the library registered for {} does not provide that class", clsid));
        break;
      default: say(error.what());
    }
  }

  // Each message is flushed at once, so it appears in its place among the event lines.
  void say(std::string_view text) { streams_.messages << "talkgate-host: " << text << '\n' << std::flush; }

  const ConsoleOptions& options_;
  ConsoleStreams streams_;
  Wakeups& wakeups_;
  const Script& script_;
  ScriptPlayer player_;
  OperatorDisplay display_;
  // Stamped on every event; read on whatever thread the translator calls the sink.
  std::atomic<std::uint64_t> polls_started_{0};
  // A stop, quit or the end of everything to run has been seen (main thread only).
  bool stopping_ = false;
  bool input_ended_ = false;  // main thread only
};

}  // namespace

// The console lives only for this call, so the options, wakeups and script it holds by reference
// outlive it.
int run_host_console(const ConsoleOptions& options, ConsoleStreams streams, Wakeups& wakeups, const Script& script) {
  return HostConsole(options, streams, wakeups, script).run();
}

}  // namespace host_console
