// A window of the layer's own controls, shown for real through SDL, or
// composed by the headless backend and written as a PPM picture, so that an
// end-to-end test can compare the two pixel for pixel.
//   e2e_layer_demo             show the window until it is closed
//   e2e_layer_demo --dump F    write the headless frame to F
#include <cstdio>
#include <cstring>
#include <memory>

#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/SdlBackend.h"
#include "tests/e2e/Ppm.h"

namespace {

class DemoForm : public TForm {
 public:
  explicit DemoForm(TComponent* owner) : TForm(owner) {
    SetCaption("QuorlX layer demo");
    SetBounds(0, 0, 300, 200);
    SetColor(0x28728C);

    auto* image = new TImage(this);
    image->SetParent(this);
    image->SetBounds(0, 0, 300, 200);
    TCanvas* c = image->Canvas();
    c->Brush.Color = 0x28728C;
    c->FillRect(Rect(0, 0, 300, 200));
    for (int k = 0; k < 5; ++k) {
      c->Pen.Color = 0x4892AC;
      c->MoveTo(299 - k, k);
      c->LineTo(k, k);
      c->LineTo(k, 199 - k);
      c->Pen.Color = 0x08526A;
      c->MoveTo(299 - k, k);
      c->LineTo(299 - k, 199 - k);
      c->LineTo(k - 1, 199 - k);
    }
    c->Pen.Color = 0x68B2CC;
    c->Brush.Color = clBlack;
    c->Rectangle(20, 60, 140, 180);

    auto* title = new TLabel(this);
    title->SetParent(this);
    title->SetTransparent(true);
    title->Font()->SetName("Arial");
    title->Font()->SetHeight(32);
    title->Font()->SetBold(true);
    title->Font()->SetColor(0x59A8CE);
    title->SetCaption("QuorlX");
    title->SetBounds(20, 12, 0, 0);
    title->SetAutoSize(true);

    // A transparent picture: its bottom-left pixel's colour is left out.
    auto* sprite = new TImage(this);
    sprite->SetParent(this);
    sprite->SetTransparent(true);
    sprite->SetAutoSize(true);
    sprite->SetBounds(40, 80, 10, 10);
    TBitmap* b = sprite->Picture();
    b->SetSize(40, 40);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        int dx = x - 20, dy = y - 20;
        b->SetPixel(x, y, dx * dx + dy * dy < 18 * 18 ? RGB(0, 160 + y * 2, 60) : TColor(0x0066FF));
      }

    auto* panel = new TPanel(this);
    panel->SetParent(this);
    panel->SetBounds(160, 60, 120, 120);
    panel->SetColor(0x1B4E66);

    auto* text = new TLabel(panel);
    text->SetParent(panel);
    text->SetTransparent(true);
    text->Font()->SetName("Courier New");
    text->Font()->SetHeight(16);
    text->Font()->SetBold(true);
    text->Font()->SetColor(clYellow);
    text->SetCaption("091 Übung");
    text->SetBounds(8, 10, 0, 0);
    text->SetAutoSize(true);

    auto* edit = new TEdit(panel);
    edit->SetParent(panel);
    edit->SetBounds(8, 40, 104, 23);
    edit->SetColor(clBlack);
    edit->Font()->SetName("Courier New");
    edit->Font()->SetHeight(16);
    edit->Font()->SetBold(true);
    edit->Font()->SetColor(clWhite);
    edit->SetText("Anna");
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool dump = argc == 3 && std::strcmp(argv[1], "--dump") == 0;
  std::unique_ptr<Backend> backend;
  if (dump) backend = std::make_unique<HeadlessBackend>();
  else backend = CreateSdlBackend();
  if (!backend) return 1;
  InitPlatform(std::move(backend));
  DemoForm* form = nullptr;
  Application->Initialize();
  Application->CreateForm(form);
  if (dump) {
    Application->ProcessMessages();
    if (!WritePpm(argv[2], Application->Frame(), form->Width(), form->Height())) return 1;
  } else {
    Application->Run();
  }
  ShutdownPlatform();
  return 0;
}
