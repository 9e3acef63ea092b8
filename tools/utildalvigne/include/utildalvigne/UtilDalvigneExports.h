#pragma once
// The steps UtilDalvigne.dll exports to the products' installers, which
// load it and look each step up by name (GetProcAddress). Texts are ANSI
// (Windows-1252). Null or empty names and folders make a step do nothing.

extern "C" {
// Posts WM_QUIT to the top-level window with this exact title; answers
// PostMessage's result, 0 when there is no such window.
int KillApp(const char* title);
// The same for the family's fixed titles (KillQIN posts command 40014).
int KillBWC();
int KillQIN();
int KillRW4();
int KillJX2003Lookhop();
int KillJX2004Lookhop();
int KillVorna4Lookhop();
int KillVorna5Lookhop();
int KillJX2003();
int KillJX2004();
int KillZOR2003();
int KillZOR2004();
int KillTerrava2003();
int KillZORSP2003();
// Asks the content server to shut down.
void KillQvsrv3();
// One product fewer uses the shared components: either the others are
// asked to re-register them, or (the last one going) they are removed.
void UninstallShared();
// Clears read-only attributes in fixed sets of sub-folders (not recursive).
void NoReadOnlyFileInShared(const char* folder);
void NoReadOnlyFileInVORNAData(const char* folder);
void NoReadOnlyFileInPath(const char* folder);
// Clears read-only attributes of every file in the folder's tree.
void RemoveAllReadOnlyAttributes(const char* folder);
// Prompts until the mail client and the word processor are closed; false
// when the user cancels.
bool QuitteWord();
// Closes the translation product's windows named by its configuration file.
void KillParlove(const char* configFile);
// The configuration file's version × 100, 0 for any failure.
int getConfigVersion(const char* configFile);
// 0 first greater, 1 second greater, 2 equal, -1 a null argument.
int VersionCompare(const char* first, const char* second);
// Removes a product of the translation family: its key and local folder.
void UninstallFamily(const char* productKey);
void UninstallParlova();
void UninstallParlovaClient();
void UninstallParlovaServer();
}
