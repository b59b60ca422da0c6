#include "shell/desktop/setup_wizard.hpp"

#include "runtime/config/bridge_paths.hpp"
#include "runtime/config/bridge_settings.hpp"
#include "runtime/core/log.hpp"
#include "shell/desktop/tk_app.hpp"

#include <fmt/format.h>

namespace bridge::desktop {

namespace {

// The window's drawing, in Tcl. Every French text of the wizard is here;
// C++ calls these procedures and reads the ::wiz array that the fields fill.
// clang-format off
constexpr const char* kWizardScript = R"tcl(
namespace eval wiz {
  variable w .wizard
  variable body .wizard.body

  font create wiz_header -family Helvetica -size 16 -weight bold
  font create wiz_title -family Helvetica -size 20 -weight bold
  font create wiz_sub -family Helvetica -size 13
  font create wiz_label -family Helvetica -size 12
  font create wiz_section -family Helvetica -size 14 -weight bold
  font create wiz_row -family Helvetica -size 13 -weight bold
  font create wiz_desc -family Helvetica -size 11

  proc build {} {
    variable w
    ttk::style theme use clam
    ttk::style configure Wiz.Horizontal.TProgressbar -thickness 4 -background #1d4ed8
    ttk::style configure Next.TButton -foreground white -background #1d4ed8
    toplevel $w -background white
    wm title $w "NUV Setup Wizard"
    # 620x580 at least, and as large as the step needs, so that no field,
    # label or message is ever cut off.
    wm minsize $w 620 580
    wm resizable $w 0 0
    wm protocol $w WM_DELETE_WINDOW {telvara_wizard close}

    frame $w.header -height 60 -background #1d4ed8
    pack propagate $w.header 0
    label $w.header.title -text "N  NUV Setup Wizard" -font wiz_header -foreground white -background #1d4ed8
    label $w.header.counter -font wiz_label -foreground #93c5fd -background #1d4ed8
    pack $w.header.title -side left -padx 20
    pack $w.header.counter -side right -padx 20
    pack $w.header -fill x

    ttk::progressbar $w.progress -style Wiz.Horizontal.TProgressbar -maximum 1.0
    pack $w.progress -fill x

    frame $w.footer -height 60 -background gray90
    pack propagate $w.footer 0
    ttk::button $w.footer.back -text "← Retour" -width 12 -command {telvara_wizard back}
    ttk::button $w.footer.next -text "Suivant →" -width 16 -style Next.TButton -command {telvara_wizard forward}
    pack $w.footer.back -side left -padx 20
    pack $w.footer.next -side right -padx 20
    pack $w.footer -side bottom -fill x

    # Validation messages keep their place above the footer, whatever the step holds.
    frame $w.messages -background white
    pack $w.messages -side bottom -fill x -padx 30 -pady {0 10}

    frame $w.body -background white
    pack $w.body -fill both -expand 1 -padx 30 -pady 20
    bind $w <Destroy> {if {"%W" eq ".wizard"} {telvara_wizard destroyed}}
  }

  proc show {step total back_enabled next_text} {
    variable w
    variable body
    foreach child [concat [winfo children $body] [winfo children $w.messages]] { destroy $child }
    $w.progress configure -value [expr {($step + 1.0) / $total}]
    $w.header.counter configure -text "Étape [expr {$step + 1}] / $total"
    $w.footer.back state [expr {$back_enabled ? "!disabled" : "disabled"}]
    $w.footer.next configure -text $next_text
    $w.footer.next state !disabled
  }

  proc title {text {subtitle ""}} {
    variable body
    label $body.title -text $text -font wiz_title -background white -anchor w
    pack $body.title -fill x
    if {$subtitle ne ""} {
      label $body.subtitle -text $subtitle -font wiz_sub -foreground gray40 -background white \
          -wraplength 500 -justify left -anchor w
      pack $body.subtitle -fill x -pady {0 10}
    }
  }

  proc field {name text {show ""} {hint ""}} {
    variable body
    set row [frame $body.row_$name -background white]
    label $row.label -text $text -font wiz_label -background white -anchor w
    pack $row.label -side top -fill x
    ttk::entry $body.$name -textvariable ::wiz($name) -show $show
    pack $row -fill x
    pack $body.$name -fill x -ipady 6 -pady {0 4}
    if {$hint ne ""} {
      label $row.hint -text $hint -font wiz_desc -foreground gray50 -background white
      pack $row.hint -side right
    }
  }

  proc line {name text {colour gray40} {size wiz_label}} {
    variable body
    label $body.$name -text $text -font $size -foreground $colour -background white \
        -justify left -anchor w -wraplength 540
    pack $body.$name -fill x -pady 2
  }

  proc status {name text colour} {
    variable body
    if {[winfo exists $body.$name]} { $body.$name configure -text $text -foreground $colour }
  }

  proc warn {text} {
    variable w
    set n [llength [winfo children $w.messages]]
    label $w.messages.warn$n -text "⚠️ $text" -font wiz_label -foreground #f59e0b -background white \
        -anchor w -justify left -wraplength 560
    pack $w.messages.warn$n -fill x
  }

  proc back_button {enabled} {
    variable w
    $w.footer.back state [expr {$enabled ? "!disabled" : "disabled"}]
  }

  proc next_button {enabled {text ""}} {
    variable w
    if {$text ne ""} { $w.footer.next configure -text $text }
    $w.footer.next state [expr {$enabled ? "!disabled" : "disabled"}]
  }

  proc step0 {} {
    title "Bienvenue dans NUV Setup Wizard" \
        "Ce wizard va configurer votre connexion à la plateforme NUV en quelques étapes simples."
    line f1 "☁️  Plateforme cloud 24h/24 — Web, Mobile, Windows" black wiz_sub
    line f2 "🔗  Connexion à votre base Sage SQL Server existante" black wiz_sub
    line f3 "🆕  Création d'une nouvelle base NUV locale" black wiz_sub
    line f4 "🔒  Chiffrement end-to-end de vos données" black wiz_sub
  }

  # Two fields side by side, so the company step stays compact. Each column
  # is as wide as its label needs: a long label is never cut.
  proc pair {first first_text second second_text {first_show ""}} {
    variable body
    set row [frame $body.pair_$first -background white]
    foreach {column name text show} [list 0 $first $first_text $first_show 1 $second $second_text ""] {
      if {$name eq ""} continue
      label $row.l_$name -text $text -font wiz_label -background white -anchor w
      ttk::entry $body.$name -textvariable ::wiz($name) -show $show
      grid $row.l_$name -in $row -row 0 -column $column -sticky we -padx {0 8}
      grid $body.$name -in $row -row 1 -column $column -sticky we -padx {0 8} -ipady 4
      grid columnconfigure $row $column -weight 1
    }
    pack $row -fill x -pady 2
  }

  proc step1 {labels} {
    variable body
    title "Informations de votre entreprise"
    pair company_name "Nom de l'entreprise *" slug "Identifiant unique (slug) *  ex: bijou-sarl"
    bind $body.slug <FocusOut> {telvara_wizard slug}
    line slug_status "" gray50
    pair city "Ville" company_email "Email entreprise"
    set row [frame $body.row_type -background white]
    label $row.label -text "Type de societe / template" -font wiz_label -background white
    if {![info exists ::wiz(type_label)] || [lsearch -exact $labels $::wiz(type_label)] < 0} {
      set ::wiz(type_label) [lindex $labels 0]
    }
    ttk::combobox $row.type -values $labels -textvariable ::wiz(type_label) -state readonly -width 34
    pack $row.label -side left
    pack $row.type -side right
    pack $row -fill x -pady 4
    label $body.admin -text "Compte administrateur" -font wiz_section -background white -anchor w
    pack $body.admin -fill x -pady {6 0}
    pair admin_name "Nom complet *" admin_email "Email (login) *"
    pair password "Mot de passe * (min. 8 caractères)" "" "" "●"
  }

  proc mode_row {value text description} {
    variable body
    set row [frame $body.mode_$value -background gray90 -padx 10 -pady 6]
    ttk::radiobutton $row.radio -variable ::wiz(mode) -value $value -command {telvara_wizard mode}
    label $row.title -text $text -font wiz_row -background gray90 -anchor w
    label $row.desc -text $description -font wiz_desc -foreground gray40 -background gray90 \
        -wraplength 480 -justify left -anchor w
    grid $row.radio $row.title -sticky w
    grid x $row.desc -sticky w
    foreach part [list $row $row.title $row.desc] {
      bind $part <Button-1> [list $row.radio invoke]
    }
    pack $row -fill x -pady 5
  }

  proc step2 {} {
    title "Mode d'utilisation" \
        "Comment voulez-vous utiliser NUV ? Vous pourrez changer de mode ultérieurement."
    mode_row vps_only "☁️  Cloud uniquement (VPS)" \
        "Données hébergées chez Telvara. Idéal pour débuter sans SQL Server local."
    mode_row bridge_sage "🔗  Bridge + Sage SQL Server existant" \
        "Vous possédez déjà une base Sage 100 / Gescom. Le Bridge se connecte en local."
    mode_row bridge_nuv "🆕  Bridge + Créer une nouvelle base locale" \
        "Créer une base NUV locale compatible Sage. Fonctionne sans licence Sage."
  }

  proc step3 {mode} {
    variable body
    if {$mode eq "bridge_nuv"} {
      title "Nouvelle base NUV locale" "Paramètres de votre SQL Server Express pour créer la base NUV."
      set db_label "Nom de la base (sera créée)"
      set db_hint "NUV_MABDD"
    } else {
      title "Connexion SQL Server Sage" "Paramètres de connexion à votre SQL Server Sage existant."
      set db_label "Nom de la base"
      set db_hint "SAF"
    }
    field server "Serveur  ex: SRVTEL\\SAGE  ou  localhost\\SQLEXPRESS"
    field database $db_label "" $db_hint
    if {![info exists ::wiz(trusted)]} { set ::wiz(trusted) 1 }
    ttk::checkbutton $body.trusted -text "Authentification Windows (Trusted Connection)" \
        -variable ::wiz(trusted) -command wiz::show_credentials
    pack $body.trusted -fill x -pady 6
    frame $body.credentials -background white
    show_credentials
  }

  proc show_credentials {} {
    variable body
    set box $body.credentials
    foreach child [winfo children $box] { destroy $child }
    if {$::wiz(trusted)} { pack forget $box; return }
    foreach {name text show} {sql_user "Utilisateur SQL" "" sql_password "Mot de passe SQL" "●"} {
      label $box.l_$name -text $text -font wiz_label -background white -anchor w
      ttk::entry $box.$name -textvariable ::wiz($name) -show $show
      pack $box.l_$name -fill x
      pack $box.$name -fill x -ipady 6 -pady {0 4}
    }
    pack $box -fill x -after $body.trusted
  }

  proc step4 {mode} {
    title [expr {$mode eq "bridge_nuv" ? "Création de la base" : "Test de connexion"}] \
        "Vérification de la connexion au SQL Server local..."
    line result "⟳  Test en cours..." gray50 wiz_sub
  }

  proc step5 {} {
    title "Enregistrement sur la plateforme NUV" "Création de votre compte sur le VPS Telvara..."
    line result "⟳  Connexion au VPS..." gray50 wiz_sub
  }
}
)tcl";
// clang-format on

std::string bool_text(bool value) { return value ? "1" : "0"; }

}  // namespace

NUVSetupWizard::NUVSetupWizard(TkApp& app, WizardOptions options)
    : app_(app), options_(std::move(options)) {
  if (app_.eval("namespace exists wiz") != "1") app_.eval(kWizardScript);
  app_.eval("array unset ::wiz; set ::wiz(mode) vps_only");
  app_.add_command("telvara_wizard", [this](const std::vector<std::string>& args) {
    const std::string action = args.empty() ? "" : args[0];
    if (action == "forward") forward();
    if (action == "back") back();
    if (action == "close") close();
    if (action == "destroyed") closed_ = true;
    if (action == "slug") check_slug();
    if (action == "mode") mode_ = app_.get_var("wiz(mode)");
    return std::string();
  });
  app_.eval("wiz::build");
  show_step(0);
}

NUVSetupWizard::~NUVSetupWizard() {
  *alive_ = false;
  close();
  for (auto& worker : workers_) worker.join();
}

void NUVSetupWizard::run() {
  app_.run_until([this] { return closed_; });
}

void NUVSetupWizard::close() {
  if (closed_) return;
  closed_ = true;
  app_.eval(fmt::format("destroy {}", kWindow));
}

void NUVSetupWizard::show_step(int step) {
  step_ = step;
  ++view_;
  app_.eval("wiz::show " +
            TkApp::list({std::to_string(step), std::to_string(kStepCount), bool_text(step != 0),
                         step == kLastStep ? "Terminer" : "Suivant →"}));
  switch (step) {
    case 0:
      app_.eval("wiz::step0");
      break;
    case 1: {
      std::vector<std::string> labels;
      for (const auto& type : COMPANY_TYPE_OPTIONS) labels.emplace_back(type.label);
      app_.eval("wiz::step1 " + TkApp::quote(TkApp::list(labels)));
      break;
    }
    case 2:
      app_.set_var("wiz(mode)", mode_);
      app_.eval("wiz::step2");
      break;
    case 3:
      app_.eval("wiz::step3 " + TkApp::quote(mode_));
      break;
    case 4:
      app_.eval("wiz::step4 " + TkApp::quote(mode_));
      start_sql_task();
      break;
    default:
      app_.eval("wiz::step5");
      start_registration();
      break;
  }
}

void NUVSetupWizard::forward() {
  if (closed_ || !validate_current()) return;
  const int next = forward_step(step_, test_failed_, mode_);
  test_failed_ = false;
  if (next >= kStepCount) {
    close();
    return;
  }
  show_step(next);
}

void NUVSetupWizard::back() {
  if (closed_ || step_ == 0) return;
  test_failed_ = false;
  show_step(previous_step(step_, mode_));
}

bool NUVSetupWizard::validate_current() {
  auto var = [this](const char* name) { return app_.get_var(std::string("wiz(") + name + ")"); };
  if (step_ == 1) {
    const CompanyForm form{var("company_name"),  var("slug"),       var("city"),
                           var("company_email"), var("type_label"), var("admin_name"),
                           var("admin_email"),   var("password")};
    auto result = validate_company(form);
    if (result.error) {
      warn(*result.error);
      return false;
    }
    data_ = std::move(result.data);
  } else if (step_ == 2) {
    mode_ = var("mode");
  } else if (step_ == 3) {
    const SqlForm form{var("server"), var("database"), var("trusted") != "0", var("sql_user"),
                       var("sql_password")};
    auto result = validate_sql(form);
    if (result.error) {
      warn(*result.error);
      return false;
    }
    sql_ = std::move(result.sql);
  }
  return true;
}

void NUVSetupWizard::warn(const std::string& message) {
  app_.eval("wiz::warn " + TkApp::quote(message));
}

void NUVSetupWizard::in_background(std::function<Feedback()> work,
                                   std::function<void(const Feedback&)> apply, bool tied_to_step) {
  const int view = view_;
  auto alive = alive_;
  workers_.emplace_back(
      [this, view, alive, tied_to_step, work = std::move(work), apply = std::move(apply)] {
        Feedback result = work();
        app_.post([this, view, alive, tied_to_step, apply, result = std::move(result)] {
          if (!*alive || closed_ || (tied_to_step && view != view_)) return;
          apply(result);
        });
      });
}

void NUVSetupWizard::check_slug() {
  const std::string slug = app_.get_var("wiz(slug)");
  if (!is_valid_slug(slug)) return;
  app_.eval("wiz::status slug_status {⟳ Vérification...} gray50");
  auto api = options_.api;
  in_background([api, slug] { return desktop::check_slug(api, slug); },
                [this](const Feedback& result) {
                  app_.eval("wiz::status slug_status " + TkApp::list({result.text, result.colour}));
                });
}

void NUVSetupWizard::start_sql_task() {
  app_.eval("wiz::next_button 0");
  in_background(
      [sql = sql_, mode = mode_, script_dir = options_.script_dir] {
        return prepare_database(sql, mode, script_dir);
      },
      [this](const Feedback& result) {
        app_.eval("wiz::status result " + TkApp::list({result.text, result.colour}));
        test_failed_ = !result.ok;
        app_.eval(result.ok ? "wiz::next_button 1" : "wiz::next_button 1 Réessayer");
      });
}

// One registration at a time: neither button leaves the step while it runs,
// so its answer is the one shown. After a success "← Retour" stays disabled, since a
// second registration of the same company could only fail.
void NUVSetupWizard::start_registration() {
  app_.eval("wiz::next_button 0");
  app_.eval("wiz::back_button 0");
  app_.eval("wiz::status result {⟳ Enregistrement en cours...} gray50");
  const Json request = build_registration_request(data_, mode_, sql_);
  auto api = options_.api;
  in_background([api, request] { return register_company(api, request); },
                [this](const Feedback& result) {
                  app_.eval("wiz::status result " + TkApp::list({result.text, result.colour}));
                  app_.eval("wiz::next_button 1");
                  if (!result.ok) app_.eval("wiz::back_button 1");
                });
}

bool run_wizard_if_needed(TkApp& app, WizardOptions options) {
  const auto path = paths::resolve_persistent_config_path("config.json");
  if (std::filesystem::exists(path)) return true;
  {
    NUVSetupWizard wizard(app, std::move(options));
    wizard.run();
  }
  return std::filesystem::exists(path);
}

}  // namespace bridge::desktop
