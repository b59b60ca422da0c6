/*
 * Moves the wizard from step to step and carries its data between them. Window commands arrive in
 * on_command(); forward() validates the current step from the texts saved in fields_, then
 * show_step() rebuilds the body. The SQL and registration steps start a worker through
 * in_background(), whose answer is applied on the window's thread only while the same view is
 * still shown. Workers get copies of the data they need, so the members are touched by the
 * window's thread alone.
 */
#include "shell/desktop/win32_wizard/native_setup_wizard.hpp"

#include "runtime/core/wide_text.hpp"
#include "shell/desktop/win32_wizard/wizard_ids.hpp"

namespace bridge::desktop::win32 {

namespace {

// Every field whose text is kept between visits of its step.
constexpr int kKeptFields[] = {ids::kCompanyName,  ids::kSlug,        ids::kCity,
                               ids::kCompanyEmail, ids::kCompanyType, ids::kAdminName,
                               ids::kAdminEmail,   ids::kPassword,    ids::kServer,
                               ids::kDatabase,     ids::kSqlUser,     ids::kSqlPassword};

bool enabled(HWND control) { return control != nullptr && IsWindowEnabled(control) != FALSE; }

}  // namespace

NativeSetupWizard::NativeSetupWizard(WizardOptions options)
    : options_(std::move(options)),
      window_({[this](int id, int code) { on_command(id, code); }, [this] { close(); },
               [this](WPARAM id) { tasks_.deliver(id); }}) {
  // Before any start(), which copies the handle. tasks_ is declared after window_, so it is
  // destroyed first and joins its workers while window_ still exists.
  tasks_.attach(window_.hwnd(), WizardWindow::kTaskDone);
  show_step(0);
}

NativeSetupWizard::~NativeSetupWizard() { close(); }

void NativeSetupWizard::run() {
  MSG message;
  while (window_.open()) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the caller's own loop
      close();
      break;
    }
    if (got > 0) window_.dispatch(message);
  }
}

void NativeSetupWizard::process_pending() { window_.pump_pending(); }

void NativeSetupWizard::close() { window_.destroy(); }

void NativeSetupWizard::on_command(int id, int code) {
  if (id == WizardWindow::kNextId) {
    forward();
  } else if (id == WizardWindow::kBackId) {
    back();
  } else if (id == ids::kSlug && code == EN_KILLFOCUS) {
    check_slug();
  } else if (id >= ids::kModeRadio && id < ids::kModeRadio + static_cast<int>(ids::kModes.size()) &&
             code == BN_CLICKED) {
    // The offset from the first radio id is the index: 501 - 500 = 1, "bridge_sage". A click on
    // description 511 is sent on to 501 and ends up here too.
    mode_ = std::string(ids::kModes[static_cast<std::size_t>(id - ids::kModeRadio)]);
  } else if (id >= ids::kModeDescription &&
             id < ids::kModeDescription + static_cast<int>(ids::kModes.size()) &&
             code == STN_CLICKED) {
    // The description is part of its row: a click on it chooses the mode.
    SendMessageW(control(id - ids::kModeDescription + ids::kModeRadio), BM_CLICK, 0, 0);
  } else if (id == ids::kTrusted && code == BN_CLICKED) {
    // An automatic check box has toggled itself before it notifies, so this reads the new state.
    trusted_ = SendMessageW(control(ids::kTrusted), BM_GETCHECK, 0, 0) == BST_CHECKED;
    show_credentials();
  }
}

void NativeSetupWizard::forward() {
  // Validation comes last because it can add a warning row; a disabled button must have no such
  // effect.
  if (closed() || !enabled(window_.button(WizardWindow::kNextId)) || !validate_current()) return;
  const int next = forward_step(step_, test_failed_, mode_);
  // One failed test influences a single press; a later run sets the flag again.
  test_failed_ = false;
  if (next >= kStepCount) {
    close();
    return;
  }
  show_step(next);
}

void NativeSetupWizard::back() {
  if (closed() || step_ == 0 || !enabled(window_.button(WizardWindow::kBackId))) return;
  test_failed_ = false;
  show_step(previous_step(step_, mode_));
}

std::string NativeSetupWizard::text(int id) const {
  const HWND field = control(id);
  if (field == nullptr) return {};
  // One more for the terminating null, then cut to what was copied: "bijou" needs 6 and ends at 5.
  std::wstring value(static_cast<std::size_t>(GetWindowTextLengthW(field)) + 1, L'\0');
  value.resize(static_cast<std::size_t>(
      GetWindowTextW(field, value.data(), static_cast<int>(value.size()))));
  return utf8::from_wide(value);
}

std::string NativeSetupWizard::kept(int id) const {
  const auto found = fields_.find(id);
  return found == fields_.end() ? std::string() : found->second;
}

// Only the controls of the shown step exist, so texts of other steps stay as saved. Must run
// before the body is cleared.
void NativeSetupWizard::keep_fields() {
  for (const int id : kKeptFields) {
    if (control(id) != nullptr) fields_[id] = text(id);
  }
}

std::vector<std::string> NativeSetupWizard::warnings() const {
  std::vector<std::string> shown;
  for (int n = 0; n < warnings_; ++n) shown.push_back(text(ids::kWarning + n));
  return shown;
}

// Saves the fields first, since the forms read kept(). A refused form leaves data_ or sql_ at its
// last valid value; steps without a form pass.
bool NativeSetupWizard::validate_current() {
  keep_fields();
  if (step_ == 1) {
    const CompanyForm form{kept(ids::kCompanyName),  kept(ids::kSlug),        kept(ids::kCity),
                           kept(ids::kCompanyEmail), kept(ids::kCompanyType), kept(ids::kAdminName),
                           kept(ids::kAdminEmail),   kept(ids::kPassword)};
    auto result = validate_company(form);
    if (result.error) {
      warn(*result.error);
      return false;
    }
    data_ = std::move(result.data);
  } else if (step_ == 3) {
    const SqlForm form{kept(ids::kServer), kept(ids::kDatabase), trusted_, kept(ids::kSqlUser),
                       kept(ids::kSqlPassword)};
    auto result = validate_sql(form);
    if (result.error) {
      warn(*result.error);
      return false;
    }
    sql_ = std::move(result.sql);
  }
  // The mode step: the mode is set as soon as a row is chosen.
  return true;
}

void NativeSetupWizard::warn(const std::string& message) {
  const int row = window_.add_row(2);
  // The first message gets id 300, the second 301; they pile up until show_step() resets the
  // count.
  window_.add_label(row, ids::kWarning + warnings_, "⚠️ " + message, FontRole::label,
                    kColourWarning, 0, 560);
  ++warnings_;
  window_.layout();
}

void NativeSetupWizard::in_background(std::function<Feedback()> work,
                                      std::function<void(const Feedback&)> apply) {
  // Leaving a step and coming back raises view_ twice, say from 5 to 7, so an answer started in
  // view 5 is dropped although step_ matches again.
  const int view = view_;
  tasks_.start(std::move(work), [this, view, apply = std::move(apply)](const Feedback& result) {
    if (closed() || view != view_) return;  // the step was left meanwhile
    apply(result);
  });
}

void NativeSetupWizard::check_slug() {
  const std::string slug = text(ids::kSlug);
  if (!is_valid_slug(slug)) return;
  window_.set_text(control(ids::kSlugStatus), "⟳ Vérification...", kColourPending);
  in_background([api = options_.api, slug] { return desktop::check_slug(api, slug); },
                [this](const Feedback& result) {
                  window_.set_text(control(ids::kSlugStatus), result.text, result.colour);
                });
}

void NativeSetupWizard::start_sql_task() {
  // Back stays enabled during the test; leaving changes view_, so the late answer cannot set
  // test_failed_.
  window_.set_button(WizardWindow::kNextId, false);
  in_background(
      [sql = sql_, mode = mode_, script_dir = options_.script_dir] {
        return prepare_database(sql, mode, script_dir);
      },
      [this](const Feedback& result) {
        window_.set_text(control(ids::kResult), result.text, result.colour);
        test_failed_ = !result.ok;
        // Enabled before it takes the focus, which a disabled button cannot hold.
        window_.set_button(WizardWindow::kNextId, true, result.ok ? "Suivant →" : "Réessayer");
        SetFocus(window_.button(WizardWindow::kNextId));
      });
}

// One registration at a time: neither button leaves the step while it runs,
// so its answer is the one shown. After a success "← Retour" stays disabled,
// since a second registration of the same company could only fail.
void NativeSetupWizard::start_registration() {
  window_.set_button(WizardWindow::kNextId, false);
  window_.set_button(WizardWindow::kBackId, false);
  window_.set_text(control(ids::kResult), "⟳ Enregistrement en cours...", kColourPending);
  // The request is built here, on the window's thread; if no SQL form was accepted, sql_ is still
  // the empty object.
  in_background(
      [api = options_.api, request = build_registration_request(data_, mode_, sql_)] {
        return register_company(api, request);
      },
      [this](const Feedback& result) {
        window_.set_text(control(ids::kResult), result.text, result.colour);
        window_.set_button(WizardWindow::kNextId, true);
        if (!result.ok) window_.set_button(WizardWindow::kBackId, true);
        SetFocus(window_.button(WizardWindow::kNextId));
      });
}

}  // namespace bridge::desktop::win32
