#pragma once

// Code values of the Sage 100 database that the handlers rely on. Handlers
// use these names, never the bare numbers, in statements and in C++ alike.

#include <array>
#include <string_view>

namespace bridge::sage {

// DO_Domaine: the family of a document.
namespace domaine {
inline constexpr int kVente = 0;
inline constexpr int kAchat = 1;
inline constexpr int kStock = 2;
}  // namespace domaine

// DO_Type: the kind of document within its domain.
namespace type_doc {
// Sales (domaine::kVente).
inline constexpr int kDevis = 0;
inline constexpr int kBonCommande = 1;
inline constexpr int kPreparationLivraison = 2;
inline constexpr int kBonLivraison = 3;
inline constexpr int kBonRetour = 4;
inline constexpr int kBonAvoir = 5;
inline constexpr int kFacture = 6;
inline constexpr int kFactureComptabilisee = 7;
// Purchases (domaine::kAchat).
inline constexpr int kDemandeAchat = 10;
inline constexpr int kCommandeAchat = 11;
inline constexpr int kPreparationCommandeAchat = 12;
inline constexpr int kBonReception = 13;
inline constexpr int kRetourAchat = 14;
inline constexpr int kAvoirAchat = 15;
inline constexpr int kFactureAchat = 16;
inline constexpr int kFactureAchatComptabilisee = 17;

// Sales and purchase figures count invoices only, posted or not.
inline constexpr std::array<int, 2> kFacturesVente = {kFacture, kFactureComptabilisee};
inline constexpr std::array<int, 2> kFacturesAchat = {kFactureAchat, kFactureAchatComptabilisee};
}  // namespace type_doc

// CT_Type: the kind of third party.
namespace type_tiers {
inline constexpr int kClient = 0;
inline constexpr int kFournisseur = 1;
}  // namespace type_tiers

// EC_Sens: side of an accounting entry.
namespace sens_ecriture {
inline constexpr int kDebit = 0;
inline constexpr int kCredit = 1;
}  // namespace sens_ecriture

// ACP_Type: accounting category of an article (F_ARTCOMPTA).
namespace type_compta_article {
inline constexpr int kVente = 0;
inline constexpr int kAchat = 1;
}  // namespace type_compta_article

// TA_Sens: which side a VAT rate applies to (F_TAXE).
namespace sens_taxe {
inline constexpr int kAchat = 0;
inline constexpr int kVente = 1;
}  // namespace sens_taxe

// DL_Remise01REM_Type: how a line discount's value reads.
namespace type_remise {
inline constexpr int kMontant = 0;  // an amount off the whole line
inline constexpr int kPourcentage = 1;
inline constexpr int kMontantUnitaire = 2;  // an amount off each unit
}  // namespace type_remise

// AR_Sommeil, CO_Sommeil: an article or a collaborator in use.
inline constexpr int kActif = 0;
// DO_Cloture: a closed document.
inline constexpr int kCloture = 1;

// How Sage stores "no date".
inline constexpr std::string_view kDateVide = "1900-01-01";

// Tables the bridge writes; every other Sage table it only reads.
namespace table {
inline constexpr std::string_view kDocEntete = "F_DOCENTETE";
inline constexpr std::string_view kDocLigne = "F_DOCLIGNE";
inline constexpr std::string_view kEnumDoc = "F_ENUMDOC";
inline constexpr std::string_view kArticle = "F_ARTICLE";
inline constexpr std::string_view kCompteT = "F_COMPTET";
inline constexpr std::string_view kEcritureC = "F_ECRITUREC";
inline constexpr std::string_view kEcritureA = "F_ECRITUREA";

inline constexpr std::array<std::string_view, 7> kWritten = {
    kDocEntete, kDocLigne, kEnumDoc, kArticle, kCompteT, kEcritureC, kEcritureA};
inline constexpr std::array<std::string_view, 34> kReadOnly = {
    "F_ARTSTOCK",      "F_FAMILLE",       "F_COMPTEG",       "F_COMPTEA",       "F_TAXE",
    "F_ARTCOMPTA",     "F_DEPOT",         "F_COLLABORATEUR", "F_CONDITION",     "F_NOMENCLAT",
    "P_UNITE",         "P_DOSSIER",       "F_REGLECH",       "F_CREGLEMENT",    "F_DOCREGL",
    "F_JOURNAUX",      "F_JOURNAUXA",     "F_CAISSE",        "F_CAISSETOTAL",   "F_CAISSECAISSIER",
    "F_TICKETARCHIVE", "F_LIGNEARCHIVE",  "F_REGLEARCHIVE",  "F_CLAVIER",       "F_AFFICHEURCAISSE",
    "P_SCDREGLEMENT",  "P_SCDCLAVIER",    "P_INTERROCAISSE", "P_COMMUNICATION", "F_DOCENTETEINFOS",
    "F_DOCENTETETEXT", "F_DOCLIGNEINFOS", "F_DOCLIGNETEXT",  "F_COMPTETINFOS"};
}  // namespace table

}  // namespace bridge::sage
