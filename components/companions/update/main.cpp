// VornaUpdate: the updater. This installation names no update server, so it
// says so and ends; nothing is downloaded or changed.
//
// Exit code: 0.

#include "dialogs/msgbox.h"

int main() {
  ::MessageBoxA(nullptr,
                "Aucun serveur de mise \xE0 jour n'est indiqu\xE9 pour cette installation de Vorna m\xE9" "dical : "
                "rien n'a \xE9t\xE9 t\xE9l\xE9" "charg\xE9.",
                "Mise \xE0 jour de Vorna", MB_OK);
  return 0;
}
