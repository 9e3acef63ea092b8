/*
 * Gives storage to the registry paths, value names, fallback settings, document-type words and
 * outline tags that the rest of the viewer links against. Everything is built from string literals
 * and so is initialized at compile time, which lets static initializers elsewhere read it safely.
 * The header has to come first: a const array at namespace scope is private to its source file
 * unless an extern declaration precedes it. Shared prefixes are macros because the compiler can
 * join adjacent literals but not arrays.
 */
#include "shell/common/QVConstants.h"

#define QV_PRODUCT "SOFTWARE\\Brevanix\\Vorna_medical"
// Ends in a backslash, so folder names are joined on directly. The é takes its bytes from the
// build's narrow character set, so the stored path depends on that setting.
#define QV_INSTALL_FOLDER "C:\\Program Files\\Dalvigne Multimédia\\Vorna2\\"

const char QV_KEY_MAKER[] = "SOFTWARE\\Brevanix";
const char QV_KEY_BRAND[] = "SOFTWARE\\Dalvigne";
const char QV_KEY_PRODUCT[] = QV_PRODUCT;
const char QV_KEY_OPTIONS[] = QV_PRODUCT "\\options";
// Registry lookups ignore case, so this spelling opens the same key as QV_KEY_OPTIONS; a
// case-sensitive comparison of the two texts would differ.
const char QV_KEY_OPTIONS_STARTUP[] = QV_PRODUCT "\\Options";
const char QV_KEY_SHARED[] = "SOFTWARE\\Brevanix\\Shared";
const char QV_KEY_ENGINE[] = "SOFTWARE\\Brevanix\\Vorna";
// The trailing backslash lets a subkey name be appended without a separator.
const char QV_KEY_MEDIA[] = "SOFTWARE\\Brevanix\\VORNA_MEDIA\\";
const char QV_KEY_TRANSLATION[] = "SOFTWARE\\Brevanix\\Parlova_FRA_ANG_C";
const char QV_KEY_FLASH_CLSID[] = "SOFTWARE\\Classes\\ShockwaveFlash.ShockwaveFlash\\CLSID";
const char QV_KEY_ACTIVE_SETUP[] = "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\";
// This ends in a backslash and QV_KEY_INPROCSERVER starts with one, so the class id goes between
// them bare, braces included.
const char QV_KEY_CLASSES_CLSID[] = "SOFTWARE\\Classes\\CLSID\\";
const char QV_KEY_INPROCSERVER[] = "\\InprocServer32";
const char QV_KEY_SHELL_FOLDERS[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char QV_KEY_INSTALLSHIELD[] = "SOFTWARE\\InstallShield";
const char QV_KEY_UNINSTALL[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char QV_KEY_MTA_SERVICE[] = "SYSTEM\\CurrentControlSet\\Services\\QVSrv_MTA";
// Written out in full, so a change to QV_PRODUCT does not reach it and must be repeated here.
const char QV_KEY_RENDERERS[] = "SOFTWARE\\Brevanix\\Vorna_medical\\Renderers";

const char QV_VAL_BIN_PATH[] = "BIN_PATH";
const char QV_VAL_DATA_PATH[] = "DATA_PATH";
const char QV_VAL_RDATA_PATH[] = "RDATA_PATH";
const char QV_VAL_GUI_PATH[] = "GUI_PATH";
const char QV_VAL_RES_PATH[] = "RES_PATH";
const char QV_VAL_DOCUMENTS_PATH[] = "DOCUMENTS_PATH";
const char QV_VAL_MAX_RES[] = "MAX_RES";
const char QV_VAL_LANGUAGE[] = "Language";
const char QV_VAL_DEBUG[] = "Debug";
const char QV_VAL_REGISTER_DLL[] = "RegisterDLL";
const char QV_VAL_CMD_LINE[] = "CMD_LINE";
const char QV_VAL_BMW_PATH[] = "BMW_PATH";
const char QV_VAL_ROOT_SITE[] = "ROOT_SITE";
const char QV_VAL_LOCAL_ROOT[] = "LOCAL_ROOT";
const char QV_VAL_UNINSTALL[] = "UNINSTALL";
const char QV_VAL_UNINSTALL_SHARED[] = "UNINSTALL_SHARED";
const char QV_VAL_MAX_SIZE[] = "MaxSize";
const char QV_VAL_CX[] = "CX";
const char QV_VAL_CY[] = "CY";
const char QV_VAL_PREFERENCES[] = "Preferences";
const char QV_VAL_MEDIA[] = "media";
const char QV_VAL_FONT[] = "font";
const char QV_VAL_SKIN[] = "SKIN";
const char QV_VAL_INFO_BULLE[] = "InfoBulle";
const char QV_VAL_MIN_IMPRIM[] = "MIN_IMPRIM";
const char QV_VAL_REGISTER_DLL3[] = "RegisterDLL3";
const char QV_VAL_COUNT_SHARED[] = "COUNT_SHARED";
const char QV_VAL_WEB[] = "bWeb";
const char QV_VAL_TYPE_INSTALL[] = "TYPE_INSTALL";
const char QV_VAL_POSX[] = "PosX";
const char QV_VAL_DESKTOP[] = "Desktop";
const char QV_VAL_PERSONAL[] = "Personal";
const char QV_VAL_CLSID_HABMOT[] = "CLSID_HabMot";
const char QV_VAL_CLSID_HABTABLEAU[] = "CLSID_HabTableau";
const char QV_VAL_CLSID_HABLISTE[] = "CLSID_HabListe";
const char QV_VAL_CLSID_HABMODE2[] = "CLSID_HabMode2";
const char QV_VAL_CLSID_HABQUIZ[] = "CLSID_HabQuiz";
const char QV_VAL_CLSID_HABWORLD4[] = "CLSID_HabWorld4";
const char QV_VAL_CLSID_HABWORLD5[] = "CLSID_HabWorld5";
const char QV_VAL_CLSID_HABWORLD7[] = "CLSID_HabWorld7";
const char QV_VAL_CLSID_HABCONVERTISSEUR[] = "CLSID_HabConvertisseur";
const char QV_VAL_CLSID_HABCONJUGAISON[] = "CLSID_HabConjugaison";
const char QV_VAL_CLSID_HABSOUNDEXCLUSIVE[] = "CLSID_HabSoundExclusive";
const char QV_VAL_CLSID_HABNEEDSSOUND[] = "CLSID_HabNeedsSound";
const char QV_VAL_SOUND_RENDERER_CLASSES[] = "SoundRendererClasses";
const char QV_VAL_REFIT_RENDERER_CLASSES[] = "RefitRendererClasses";

const char QV_DEFAULT_BIN_PATH[] = QV_INSTALL_FOLDER "bin\\";
const char QV_DEFAULT_DATA_PATH[] = QV_INSTALL_FOLDER "DATA\\";
const char QV_DEFAULT_GUI_PATH[] = QV_INSTALL_FOLDER "DATA\\GUI\\";
const char QV_DEFAULT_DOCUMENTS_PATH[] = QV_INSTALL_FOLDER "Documents Vorna\\";
// Text, not a number: code that needs the limit as an integer has to convert it.
const char QV_DEFAULT_MAX_RES[] = "500";
const char QV_DEFAULT_LANGUAGE[] = "040c";
const char QV_DEFAULT_SKIN[] = "défaut";

// The prefix must be a string literal, since it is joined to each word by literal concatenation.
// Position is identity: ATLAS is entry 28, and inserting or reordering words would shift the
// indexes other code compares by.
#define QV_DOCTYPES(prefix)                                                                                   \
  prefix "COPILOTE", prefix "MINI", prefix "AUTRE-REGION", prefix "DEPARTEMENT", prefix "DIVERS",            \
      prefix "FILM", prefix "GROUPE-HOMONYMES", prefix "GROUPE-MUSICAL", prefix "GROUPE-PERSONNAGE",          \
      prefix "MONT", prefix "NOM-COMMUN-AUTRE", prefix "NOM-COMMUN-NOM", prefix "VADOVUR", prefix "OEUVRE",   \
      prefix "PAYS", prefix "PERSONNAGE", prefix "REGION-FRANCE", prefix "RIVIERE-LAC", prefix "VILLE",       \
      prefix "CHIFFRES", prefix "DIRECTOR", prefix "FLASH", prefix "IMAGE", prefix "MUSIQUE", prefix "SAT",   \
      prefix "MOTIVIA", prefix "VIDEO", prefix "VRML", prefix "ATLAS", prefix "CHRONO", prefix "CITATION",    \
      prefix "URL", prefix "CARTES", prefix "FLASHFIXE", prefix "QTVR"

// The empty prefix fills 0 to 34 and "ACTU-" fills 35 to 69, so ATLAS at 28 has ACTU-ATLAS at 63.
// A surplus word fails to compile, but a shortfall would silently leave null pointers at the end.
const char* const g_szDocTypes[QV_DOCTYPE_COUNT] = {QV_DOCTYPES(""), QV_DOCTYPES("ACTU-")};

// Rows are levels and columns are forms; a level with fewer distinct words repeats one, so no cell
// is null. Some words contain others: CONTRIBUTION occurs inside SOUS-CONTRIBUTION and
// CONTRIBUTION-NIVEAU-2, so a plain substring match cannot tell the levels apart.
const char* const g_szHeadingTags[QV_HEADING_LEVELS][QV_HEADING_FORMS] = {
    {"<DEFINITION", "<DEFINITION", "<NOM-COMMUN"},
    {"CONTRIBUTION", "CONTRIBUTION", "ENCYCLOPEDIE"},
    {"SOUS-CONTRIBUTION", "CONTRIBUTION-NIVEAU-2", "SOUS-ENCYCLOPEDIE"},
    {"SECTION", "CONTRIBUTION-NIVEAU-3", "SECTION"},
    {"SOUS-SECTION", "SOUS-SECTION", "SOUS-SECTION"},
    {"ENCADRE", "ENCADRE", "ENCADRE"},
};
// Complete with both brackets, unlike the heading words, so it matches only a tag without
// attributes.
const char QV_TAG_PLAN[] = "<PLAN>";
