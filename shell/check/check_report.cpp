/*
 * Turns the outcome of each check step into lines on the report's stream, counting the failures,
 * and maps a refused upgrade's HTTP status to advice.
 */
#include "shell/check/check_report.hpp"

namespace bridge::check {

// Flushed per verdict, so it is visible while the next step waits on the network.
void Report::pass(const std::string& text) { out_ << "✅ " << text << "\n" << std::flush; }

void Report::fail(const std::string& text, const std::string& hint) {
  ++failures_;
  out_ << "❌ " << text << "\n";
  if (!hint.empty()) out_ << "   → " << hint << "\n";
  out_ << std::flush;
}

std::string upgrade_hint(int status) {
  if (status == 401 || status == 403) {
    return "le VPS refuse ces identifiants: vérifiez company_id et api_key dans bridge_config.json";
  }
  if (status == 404) {
    return "cette adresse ne sert pas le bridge: vérifiez vps_url (l'adresse du VPS, sans chemin)";
  }
  if (status >= 500) {
    return "erreur du VPS lui-même, pas des identifiants: réessayez plus tard ou signalez-la au "
           "support de la plateforme";
  }
  // Statuses such as 302 or 400 end here.
  return "réponse inattendue: vérifiez vps_url et, s'il y en a un, le proxy";
}

}  // namespace bridge::check
