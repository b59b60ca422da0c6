#pragma once

// One Tcl interpreter with Tk and ttk, owned by the thread that creates it
// (Tcl interpreters are bound to their thread). Other threads hand work to
// that thread with post(); window code evaluates Tcl scripts and registers
// C++ commands that the scripts call back.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Interp;

namespace bridge::desktop {

class TkApp {
 public:
  using Command = std::function<std::string(const std::vector<std::string>& args)>;

  // Throws BridgeError when Tk cannot start (no display).
  TkApp();
  ~TkApp();
  TkApp(const TkApp&) = delete;
  TkApp& operator=(const TkApp&) = delete;

  Tcl_Interp* interp() const;
  // Evaluates `script`; returns its result or throws BridgeError with Tcl's message.
  std::string eval(std::string_view script);
  // A Tcl command `name` calling `command` with its arguments (UTF-8).
  void add_command(const std::string& name, Command command);
  // Sets a Tcl variable (UTF-8) without any substitution.
  void set_var(const std::string& name, const std::string& value);
  std::string get_var(const std::string& name);

  // Any thread: runs `task` on this interpreter's thread, in its event loop.
  // Tasks posted after the interpreter is gone are dropped.
  void post(std::function<void()> task);

  // Processes events until `done()` holds, checked after each event.
  void run_until(const std::function<bool()>& done);
  // Handles what is pending without waiting (tests).
  void process_pending();

  // A Tcl list of `items`, each quoted as Tcl requires.
  static std::string list(const std::vector<std::string>& items);
  static std::string quote(std::string_view item) { return list({std::string(item)}); }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace bridge::desktop
