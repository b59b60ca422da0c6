// The six steps' controls and texts. Positions are logical pixels inside the
// body (560 wide); heights of texts come from their fonts.

#include "shell/desktop/win32_wizard/native_setup_wizard.hpp"
#include "shell/desktop/win32_wizard/wizard_ids.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace bridge::desktop::win32 {

namespace {

constexpr int kBodyWidth = 560;
constexpr int kColumn = 275;       // each of two fields side by side
constexpr int kShortColumn = 220;  // beside a long label or list
constexpr const char* kGrey = "gray40";

}  // namespace

// Saves the old step's texts while its controls still exist, resets what belonged to that step,
// builds the new controls, then sets the focus and starts the step's task. On the first call no
// control exists yet and nothing is saved.
void NativeSetupWizard::show_step(int step) {
  keep_fields();
  step_ = step;
  ++view_;
  warnings_ = 0;
  credential_rows_.clear();
  window_.clear_body();
  // The 1.0 keeps the division in floating point: with six steps, step 0 shows 1/6.
  window_.set_progress((step + 1.0) / kStepCount);
  window_.set_counter(fmt::format("Étape {} / {}", step + 1, kStepCount));
  // Both calls also undo what a task left behind: a disabled button or the label "Réessayer".
  window_.set_button(WizardWindow::kBackId, step != 0);
  window_.set_button(WizardWindow::kNextId, true, step == kLastStep ? "Terminer" : "Suivant →");
  switch (step) {
    case 0:
      build_welcome();
      break;
    case 1:
      build_company();
      break;
    case 2:
      build_mode();
      break;
    case 3:
      build_sql();
      break;
    case 4:
      build_progress_line(mode_ == "bridge_nuv" ? "Création de la base" : "Test de connexion",
                          "⟳  Test en cours...");
      break;
    default:
      build_progress_line("Enregistrement sur la plateforme NUV", "⟳  Connexion au VPS...");
      break;
  }
  window_.layout();
  // The first field takes the focus; steps without one leave it on the
  // forward button, so that Enter goes on.
  HWND first = nullptr;
  // Each id belongs to a different step, so at most one is found.
  for (const int id : {ids::kCompanyName, ids::kModeRadio, ids::kServer}) {
    if (first == nullptr) first = control(id);
  }
  if (step == 2) {
    // The chosen mode takes the focus instead of the first: "bridge_nuv" is index 2, so control
    // 502. A name not in kModes gives 503, which does not exist, and the forward button is used.
    const auto current = std::find(ids::kModes.begin(), ids::kModes.end(), mode_);
    first = control(ids::kModeRadio + static_cast<int>(current - ids::kModes.begin()));
  }
  SetFocus(first != nullptr ? first : window_.button(WizardWindow::kNextId));
  // Last, because the tasks disable the button that may just have got the focus, write to kResult,
  // and must capture the new view_.
  if (step == 4) start_sql_task();
  if (step == kLastStep) start_registration();
}

void NativeSetupWizard::title(const std::string& text, const std::string& subtitle) {
  window_.add_label(window_.add_row(), ids::kStepTitle, text, FontRole::title, "black", 0,
                    kBodyWidth);
  if (!subtitle.empty()) {
    window_.add_label(window_.add_row(2), ids::kSubtitle, subtitle, FontRole::subtitle, kGrey, 0,
                      500);
  }
}

void NativeSetupWizard::build_welcome() {
  title("Bienvenue dans NUV Setup Wizard",
        "Ce wizard va configurer votre connexion à la plateforme NUV en quelques étapes simples.");
  const char* lines[] = {"☁️  Plateforme cloud 24h/24 — Web, Mobile, Windows",
                         "🔗  Connexion à votre base Sage SQL Server existante",
                         "🆕  Création d'une nouvelle base NUV locale",
                         "🔒  Chiffrement end-to-end de vos données"};
  int gap = 14;
  for (int n = 0; n < 4; ++n) {
    window_.add_label(window_.add_row(gap), ids::kFeatureLine + n, lines[n], FontRole::subtitle,
                      "black", 0, kBodyWidth);
    gap = 6;
  }
}

// Puts two labels on one row and two fields on the next. With split 275 the first field is 265
// wide, leaving a gap of 10, and the second runs from 275 over 285 to 560. `masked` applies to the
// first field only; a second id of 0 means there is none.
void NativeSetupWizard::field_pair(int first, const std::string& first_label, int second,
                                   const std::string& second_label, int split, bool masked) {
  const int labels = window_.add_row(6);
  const int fields = window_.add_row(2);
  // A field alone has the whole width for its label.
  window_.add_label(labels, ids::kFieldLabel + first - 400, first_label, FontRole::label, "black",
                    0, second == 0 ? kBodyWidth : split - 10);
  window_.add_edit(fields, first, kept(first), masked, 0, split - 10);
  if (second == 0) return;
  window_.add_label(labels, ids::kFieldLabel + second - 400, second_label, FontRole::label, "black",
                    split, kBodyWidth - split);
  window_.add_edit(fields, second, kept(second), false, split, kBodyWidth - split);
}

void NativeSetupWizard::build_company() {
  title("Informations de votre entreprise");
  field_pair(ids::kCompanyName, "Nom de l'entreprise *", ids::kSlug,
             "Identifiant unique (slug) *  ex: bijou-sarl", kShortColumn);
  // Empty until check_slug() writes to it when the slug field loses the focus.
  window_.add_label(window_.add_row(2), ids::kSlugStatus, "", FontRole::label, kColourPending, 0,
                    kBodyWidth);
  field_pair(ids::kCity, "Ville", ids::kCompanyEmail, "Email entreprise", kColumn);

  const int type_row = window_.add_row(10);
  window_.add_label(type_row, ids::kFieldLabel + ids::kCompanyType - 400,
                    "Type de societe / template", FontRole::label, "black", 0, kShortColumn, false,
                    30);
  std::vector<std::string> labels;
  int selected = 0;
  for (const auto& type : COMPANY_TYPE_OPTIONS) {
    // The number of labels added so far is this type's index: a match on the third type finds two
    // and selects 2. Without a match the first stays selected.
    if (type.label == kept(ids::kCompanyType)) selected = static_cast<int>(labels.size());
    labels.emplace_back(type.label);
  }
  window_.add_list(type_row, ids::kCompanyType, labels, selected, kShortColumn + 8,
                   kBodyWidth - kShortColumn - 8);

  window_.add_label(window_.add_row(12), ids::kSection, "Compte administrateur", FontRole::section,
                    "black", 0, kBodyWidth);
  field_pair(ids::kAdminName, "Nom complet *", ids::kAdminEmail, "Email (login) *", kColumn);
  field_pair(ids::kPassword, "Mot de passe * (min. 8 caractères)", 0, "", kColumn, true);
}

void NativeSetupWizard::build_mode() {
  title("Mode d'utilisation",
        "Comment voulez-vous utiliser NUV ? Vous pourrez changer de mode ultérieurement.");
  // In the order of kModes, which on_command() relies on: row 1 here must describe "bridge_sage".
  const std::pair<const char*, const char*> rows[] = {
      {"☁️  Cloud uniquement (VPS)",
       "Données hébergées chez Telvara. Idéal pour débuter sans SQL Server local."},
      {"🔗  Bridge + Sage SQL Server existant",
       "Vous possédez déjà une base Sage 100 / Gescom. Le Bridge se connecte en local."},
      {"🆕  Bridge + Créer une nouvelle base locale",
       "Créer une base NUV locale compatible Sage. Fonctionne sans licence Sage."}};
  // The radio buttons are created first, the descriptions after them, so
  // that the arrow keys move between the three modes only.
  int description_rows[3];
  for (int n = 0; n < 3; ++n) {
    const int radio_row = window_.add_row(10, n);
    description_rows[n] = window_.add_row(0, n);
    // WS_GROUP on the first alone makes the three one group, in which choosing one clears the
    // others.
    window_.add_choice(
        radio_row, ids::kModeRadio + n, rows[n].first, BS_AUTORADIOBUTTON | (n == 0 ? WS_GROUP : 0),
        ids::kModes[static_cast<std::size_t>(n)] == mode_, FontRole::row, 10, kBodyWidth - 20);
  }
  for (int n = 0; n < 3; ++n) {
    window_.add_label(description_rows[n], ids::kModeDescription + n, rows[n].second,
                      FontRole::description, kGrey, 34, 480, true);
  }
}

// One field across the body, with its label above. A hint shortens the label to 400 and takes 410
// to 560. It has a fixed id, so a step can have one hint. Label ids follow from the field's: 600
// gives 450 + 600 - 400 = 650.
void NativeSetupWizard::field(int id, const std::string& label, bool masked,
                              const std::string& hint) {
  const int labels = window_.add_row(6);
  window_.add_label(labels, ids::kFieldLabel + id - 400, label, FontRole::label, "black", 0,
                    hint.empty() ? kBodyWidth : 400);
  if (!hint.empty()) {
    window_.add_label(labels, ids::kDatabaseHint, hint, FontRole::description, kColourPending, 410,
                      kBodyWidth - 410);
  }
  const int fields = window_.add_row(2);
  window_.add_edit(fields, id, kept(id), masked, 0, kBodyWidth);
  // Both rows are remembered so that label and field are shown or hidden together.
  if (id == ids::kSqlUser || id == ids::kSqlPassword) {
    credential_rows_.push_back(labels);
    credential_rows_.push_back(fields);
  }
}

void NativeSetupWizard::build_sql() {
  // The controls are the same in both cases; the mode changes only heading, label and hint.
  const bool create = mode_ == "bridge_nuv";
  if (create) {
    title("Nouvelle base NUV locale",
          "Paramètres de votre SQL Server Express pour créer la base NUV.");
  } else {
    title("Connexion SQL Server Sage", "Paramètres de connexion à votre SQL Server Sage existant.");
  }
  field(ids::kServer, "Serveur  ex: SRVTEL\\SAGE  ou  localhost\\SQLEXPRESS", false);
  field(ids::kDatabase, create ? "Nom de la base (sera créée)" : "Nom de la base", false,
        create ? "NUV_MABDD" : "SAF");
  window_.add_choice(window_.add_row(10), ids::kTrusted,
                     "Authentification Windows (Trusted Connection)", BS_AUTOCHECKBOX, trusted_,
                     FontRole::label, 0, kBodyWidth);
  field(ids::kSqlUser, "Utilisateur SQL", false);
  field(ids::kSqlPassword, "Mot de passe SQL", true);
  // After the two credential fields, whose rows it needs; hides them when trusted_ is set.
  show_credentials();
}

// Called while the step is built and at each click on the check box. The rows are laid out again
// because the set of visible ones may have changed.
void NativeSetupWizard::show_credentials() {
  for (const int row : credential_rows_) window_.show_row(row, !trusted_);
  window_.layout();
}

// Reads step_, which show_step() sets before building. The line stays until the task's answer
// replaces it; on the last step start_registration() overwrites it at once.
void NativeSetupWizard::build_progress_line(const std::string& heading, const std::string& line) {
  title(heading, step_ == 4 ? "Vérification de la connexion au SQL Server local..."
                            : "Création de votre compte sur le VPS Telvara...");
  window_.add_label(window_.add_row(14), ids::kResult, line, FontRole::subtitle, kColourPending, 0,
                    kBodyWidth);
}

}  // namespace bridge::desktop::win32
