// Lets the window's layout create picture buttons and set their
// properties, each through its writer, in the order the layout gives them.
#include "controls/PictBtn.h"
#include "toolkit/FormReader.h"
#include "toolkit/Resources.h"

namespace {

TPicts PictTypeOf(const std::string& s) {
  if (s == "pbOver") return pbOver;
  if (s == "pbNotEnabled") return pbNotEnabled;
  if (s == "pbAll") return pbAll;
  return pbOne;
}

bool SetPictBtnProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* b = static_cast<TPictBtn*>(comp);
  if (name == "CaptionLeft") b->SetCaptionLeft(v.AsInt());
  else if (name == "CaptionTop") b->SetCaptionTop(v.AsInt());
  else if (name == "ShowAccelChar") b->SetShowAccelChar(v.AsBool());
  else if (name == "Transparency") b->SetTransparency(v.AsBool());
  else if (name == "PictType") b->SetPictType(PictTypeOf(v.text));
  else if (name == "DisabledFont") b->SetDisabledFont(v.AsColor());
  else if (name == "CaptionMove") b->SetCaptionMove(v.AsBool());
  else if (name == "AllowUp") b->SetAllowUp(v.AsBool());
  else if (name == "Down") b->SetDown(v.AsBool());
  else if (name == "Snap") b->SetSnap(v.AsBool());
  else if (name == "Group") b->SetGroup(static_cast<std::uint8_t>(v.AsInt()));
  else if (name == "PictDown" || name == "PictUp") {
    // The pictures are stored with the layout, under the names it gives.
    TBitmap picture;
    picture.LoadFromResource("FORM", v.text);
    if (name == "PictDown") b->SetPictDown(&picture);
    else b->SetPictUp(&picture);
  } else {
    return SetControlProperty(b, name, v);
  }
  return true;
}

}  // namespace

void RegisterPictBtnLayout() {
  RegisterLayoutClass(
      "TPictBtn", [](TComponent* o) { return new TPictBtn(o); }, SetPictBtnProperty);
}
