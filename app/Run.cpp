#include "app/Run.h"

#include "app/Unit1.h"
#include "toolkit/Resources.h"

void RunQuorl() {
  RegisterEmbeddedResources();
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  // On purpose: the window's caption, from its layout, stays "Lurben".
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->Run();
  ShutdownPlatform();
}
