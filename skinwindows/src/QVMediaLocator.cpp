/*
 * Finds a media file among up to three candidate paths and, when none exists, asks for the disc
 * until one turns up or the user gives up. The wording is settled first, from the disc number and
 * the installation type and language in the registry; the type letter 'W' turns the question into
 * an event-log entry. The caller gets 1 and the path, or 0.
 */
#include "skinwindows/QVMediaLocator.h"

#include "base/crt.h"
#include "kernel/winbase.h"
#include "shell/common/QVConstants.h"
#include "shell/common/QVRegistry.h"
#include "skinwindows/CQVMessageBox.h"

namespace {

// Earlier paths win. *found is written on a hit and left alone on a miss, so a failed search keeps
// what the caller had in it.
bool FirstExisting(const CString& path1, const CString& path2, const CString& path3, CString* found) {
  for (const CString* path : {&path1, &path2, &path3}) {
    struct _stat st {};
    if (_stat(*path, &st) == 0) {
      *found = *path;
      return true;
    }
  }
  return false;
}

struct Prompt {
  CString text;
  char letter = 0;  // first character of TYPE_INSTALL, 0 for none
};

Prompt MakePrompt(int disc, const char* key) {
  Prompt p;
  // With -1 the registry is not read and the letter stays 0, so even a 'W' installation gets the
  // box here.
  if (disc == -1) {
    p.text = "Données absentes du disque dur.\nVeuillez réinstaller l'ZOR2002.";
    return p;
  }
  CString type, language;
  // The media key is tried when key is null or reading it fails; French stands in when both reads
  // fail.
  if (!(key && qv::shell::ReadMachineStrings(key, {{QV_VAL_TYPE_INSTALL, &type}, {QV_VAL_LANGUAGE, &language}})) &&
      !qv::shell::ReadMachineStrings(QV_KEY_MEDIA, {{QV_VAL_TYPE_INSTALL, &type}, {QV_VAL_LANGUAGE, &language}}))
    language = "040c";
  if (!type.IsEmpty()) p.letter = type[0];
  const bool spanish = language.Find("0a") >= 0;
  const char* cd = spanish ? "Inserte el CD" : "Veuillez insérer le CD";
  const char* dvd = spanish ? "Inserte el DVD" : "Veuillez insérer le DVD";
  switch (p.letter) {
    case 'D':
      p.text = dvd;
      break;
    case 'M':
      p.text = "Veuillez insérer le CD de l'Encyclopédie Tramonde Dalvigne 2002, Version Médias.";
      break;
    case 'N':
      p.text = spanish ? "Elemento no encontrado. Contacte con su administrador."
                       : "Élément non trouvé. Veuillez contacter votre administrateur.";
      break;
    case 'W':
      break;  // the event log is written instead
    default:
      p.text.Format("%s %d", cd, disc);
      break;
  }
  return p;
}

}  // namespace

int LocateMediaFile(int disc, CString* found, const CString& path1, const CString& path2, const CString& path3,
                    const char* key) {
  CString local;
  if (!found) found = &local;
  const Prompt prompt = MakePrompt(disc, key);
  if (FirstExisting(path1, path2, path3, found)) return 1;

  if (prompt.letter == 'W') {
    // Name the file looked for: callers often leave the third candidate
    // empty, so the first candidate given is the one to report.
    CString named = !path1.IsEmpty() ? path1 : !path2.IsEmpty() ? path2 : path3;
    CString text;
    text.Format("Fichier %s non trouvé", static_cast<LPCSTR>(named));
    ReportEventLogError(text);
    return 0;
  }

  for (;;) {
    // An answer of 1 means Retry or a file that arrived, so the paths are looked up again before
    // it counts as a find.
    CQVMessageBox box(prompt.text, found, path1, path2, path3, QV_MSGBOX_RETRYCANCEL, 0, nullptr);
    if (box.DoModal() != 1) return 0;
    if (FirstExisting(path1, path2, path3, found)) return 1;
    // Unattended, the box answers 1 without asking anyone: asking again
    // would never end.
    if (CQVMessageBox::IsUnattended()) return 0;
  }
}

void ReportEventLogError(const char* text) {
  // Taken first, because the calls below may replace the last error.
  const DWORD error = ::GetLastError();
  HANDLE source = ::RegisterEventSourceA(nullptr, "VORNA");
  CString line;
  line.Format("%s error: %d", "VORNA", static_cast<int>(error));
  if (!source) return;
  LPCSTR strings[2] = {line, text ? text : ""};
  ::ReportEventA(source, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 2, 0, strings, nullptr);
  ::DeregisterEventSource(source);
}
