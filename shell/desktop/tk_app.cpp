/*
 * Hosts a Tcl/Tk interpreter and moves calls between C++ and its scripts in both directions.
 * Scripts go in through eval, and they come back through call_command, which turns Tcl arguments
 * into strings and C++ exceptions into Tcl errors. Work from other threads is wrapped in a
 * PostedEvent, queued to the creating thread and run by whichever loop is pumping events there.
 * The shared State joins these paths: its mutex and alive flag decide whether a posted task is
 * queued, run or dropped during teardown.
 */
#include "shell/desktop/tk_app.hpp"

#include "runtime/core/values.hpp"

#include <tcl.h>
#include <tk.h>

#include <mutex>

namespace bridge::desktop {

// Held by shared_ptr because each queued task captures it, so the mutex and flag outlive the TkApp
// while such a task exists.
struct TkApp::State {
  Tcl_Interp* interp = nullptr;
  Tcl_ThreadId thread{};
  std::mutex mutex;
  bool alive = true;  // under mutex
  std::vector<std::unique_ptr<Command>> commands;
};

namespace {

// A posted task travelling through Tcl's event queue; Tcl frees the event
// itself with ckfree once the handler returns 1, so it holds only a pointer.
struct PostedEvent {
  Tcl_Event header;
  std::function<void()>* task;
};

int run_posted(Tcl_Event* event, int /*flags*/) {
  auto* posted = reinterpret_cast<PostedEvent*>(event);
  // Takes over the heap-allocated function, since Tcl frees only the event's own memory.
  std::unique_ptr<std::function<void()>> task(posted->task);
  (*task)();
  return 1;
}

int call_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* command = static_cast<TkApp::Command*>(data);
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(objc > 0 ? objc - 1 : 0));
  // Starts at 1 because objv[0] is the command's own name: "cmd 10 20" gives args {"10", "20"}.
  for (int i = 1; i < objc; ++i) args.emplace_back(Tcl_GetString(objv[i]));
  try {
    const std::string result = (*command)(args);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(result.data(), static_cast<int>(result.size())));
    return TCL_OK;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(e.what(), -1));
    return TCL_ERROR;
  }
}

std::once_flag tcl_initialised;

}  // namespace

TkApp::TkApp() : state_(std::make_shared<State>()) {
  // Tcl wants this call before the first interpreter is created; the once_flag covers a process
  // that builds several TkApp objects.
  std::call_once(tcl_initialised, [] { Tcl_FindExecutable(nullptr); });
  state_->interp = Tcl_CreateInterp();
  state_->thread = Tcl_GetCurrentThread();
  if (Tcl_Init(state_->interp) != TCL_OK || Tk_Init(state_->interp) != TCL_OK) {
    const std::string message = Tcl_GetStringResult(state_->interp);
    Tcl_DeleteInterp(state_->interp);
    throw BridgeError("Interface graphique indisponible: " + message);
  }
  eval("package require Tk 8.6; wm withdraw .");
}

TkApp::~TkApp() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->alive = false;
  }
  // The main window may already be gone, for instance when the user closed it, so it is destroyed
  // only if it still exists.
  if (Tk_MainWindow(state_->interp) != nullptr) Tcl_Eval(state_->interp, "destroy .");
  // Drain what other threads posted, so their tasks are freed here.
  while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS) != 0) {
  }
  Tcl_DeleteInterp(state_->interp);
}

Tcl_Interp* TkApp::interp() const { return state_->interp; }

std::string TkApp::eval(std::string_view script) {
  const std::string text(script);
  if (Tcl_EvalEx(state_->interp, text.c_str(), static_cast<int>(text.size()), TCL_EVAL_GLOBAL) !=
      TCL_OK) {
    // errorInfo carries the stack trace as well as the message, so it is preferred to the bare
    // result.
    const char* info = Tcl_GetVar(state_->interp, "errorInfo", TCL_GLOBAL_ONLY);
    throw BridgeError(std::string("Erreur Tcl: ") +
                      (info ? info : Tcl_GetStringResult(state_->interp)));
  }
  return Tcl_GetStringResult(state_->interp);
}

void TkApp::add_command(const std::string& name, Command command) {
  // Tcl keeps the raw pointer as client data. Each command has its own allocation, so its address
  // stays valid when the vector grows.
  state_->commands.push_back(std::make_unique<Command>(std::move(command)));
  Tcl_CreateObjCommand(state_->interp, name.c_str(), call_command, state_->commands.back().get(),
                       nullptr);
}

void TkApp::set_var(const std::string& name, const std::string& value) {
  Tcl_SetVar2Ex(state_->interp, name.c_str(), nullptr,
                Tcl_NewStringObj(value.data(), static_cast<int>(value.size())), TCL_GLOBAL_ONLY);
}

std::string TkApp::get_var(const std::string& name) {
  const char* value = Tcl_GetVar(state_->interp, name.c_str(), TCL_GLOBAL_ONLY);
  return value ? value : "";
}

void TkApp::post(std::function<void()> task) {
  auto state = state_;
  // Held until the event is queued, so the destructor cannot clear alive between the check and the
  // queueing; whatever passes the check is there for its drain.
  const std::lock_guard lock(state->mutex);
  if (!state->alive) return;
  auto* event = reinterpret_cast<PostedEvent*>(ckalloc(sizeof(PostedEvent)));
  event->header.proc = run_posted;
  event->header.nextPtr = nullptr;
  // The task re-checks that the interpreter still stands when it runs.
  event->task = new std::function<void()>([state, task = std::move(task)] {
    {
      const std::lock_guard inner(state->mutex);
      if (!state->alive) return;
    }
    // Runs with the lock released, so a task may itself call post without deadlocking on the
    // mutex.
    task();
  });
  Tcl_ThreadQueueEvent(state->thread, &event->header, TCL_QUEUE_TAIL);
  // Wakes the target thread if it is blocked waiting for an event.
  Tcl_ThreadAlert(state->thread);
}

void TkApp::run_until(const std::function<bool()>& done) {
  while (!done()) Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

void TkApp::process_pending() {
  while (Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS) != 0) {
  }
}

std::string TkApp::list(const std::vector<std::string>& items) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  Tcl_IncrRefCount(list);
  for (const auto& item : items) {
    Tcl_ListObjAppendElement(nullptr, list,
                             Tcl_NewStringObj(item.data(), static_cast<int>(item.size())));
  }
  std::string text = Tcl_GetString(list);
  Tcl_DecrRefCount(list);
  return text;
}

}  // namespace bridge::desktop
