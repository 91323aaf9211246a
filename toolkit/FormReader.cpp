#include "toolkit/FormReader.h"

#include <cctype>
#include <memory>

#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "base/SysUtils.h"

namespace {

struct ClassEntry {
  ComponentFactory factory;
  PropertySetter setter;
};

std::map<std::string, ClassEntry>& Registry() {
  static std::map<std::string, ClassEntry> r;
  return r;
}

const std::map<std::string, TColor>& ColorNames() {
  static const std::map<std::string, TColor> m = {
      {"clBlack", clBlack}, {"clWhite", clWhite}, {"clYellow", clYellow}, {"clLime", clLime},     {"clAqua", clAqua},
      {"clRed", clRed},     {"clGray", clGray},   {"clSilver", clSilver}, {"clWindow", clWindow},
  };
  return m;
}

[[noreturn]] void Malformed(int line, const std::string& what) {
  throw Exception("layout, line " + std::to_string(line) + ": " + what);
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

LayoutValue ParseValue(const std::string& raw, int line) {
  LayoutValue v;
  std::string s = Trim(raw);
  if (s.empty()) Malformed(line, "missing value");
  if (s[0] == '\'' || s[0] == '#') {
    // Quoted pieces and #nnn character codes, side by side.
    v.kind = LayoutValue::Text;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\'') {
        ++i;
        for (;;) {
          if (i >= s.size()) Malformed(line, "unterminated text");
          if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
              v.text += '\'';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          v.text += s[i++];
        }
      } else if (s[i] == '#') {
        ++i;
        long code = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) code = code * 10 + (s[i++] - '0');
        v.text += U32ToUtf8(static_cast<char32_t>(code));
      } else if (std::isspace(static_cast<unsigned char>(s[i]))) {
        ++i;
      } else {
        Malformed(line, "bad text");
      }
    }
    return v;
  }
  if (s[0] == '[') {
    if (s.back() != ']') Malformed(line, "unterminated set");
    v.kind = LayoutValue::Set;
    std::string inner = s.substr(1, s.size() - 2), item;
    for (char c : inner) {
      if (c == ',') {
        if (!Trim(item).empty()) v.text += (v.text.empty() ? "" : ",") + Trim(item);
        item.clear();
      } else {
        item += c;
      }
    }
    if (!Trim(item).empty()) v.text += (v.text.empty() ? "" : ",") + Trim(item);
    return v;
  }
  if (s[0] == '-' || std::isdigit(static_cast<unsigned char>(s[0]))) {
    int n = 0;
    if (!TryStrToInt(s, n)) Malformed(line, "bad number " + s);
    v.kind = LayoutValue::Number;
    v.number = n;
    return v;
  }
  v.kind = LayoutValue::Ident;
  v.text = s;
  return v;
}

bool SetImageProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* c = static_cast<TImage*>(comp);
  if (name == "AutoSize") c->SetAutoSize(v.AsBool());
  else if (name == "Transparent") c->SetTransparent(v.AsBool());
  else if (name == "Picture") c->Picture()->LoadFromResource("FORM", v.text);
  else return SetControlProperty(c, name, v);
  return true;
}

bool SetLabelProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* c = static_cast<TLabel*>(comp);
  if (name == "AutoSize") c->SetAutoSize(v.AsBool());
  else if (name == "Transparent") c->SetTransparent(v.AsBool());
  else if (name == "WordWrap") c->SetWordWrap(v.AsBool());
  else if (name == "Alignment") c->SetAlignment(v.text == "taCenter" ? taCenter : taLeftJustify);
  else if (name == "ShowAccelChar") c->SetShowAccelChar(v.AsBool());
  else return SetControlProperty(c, name, v);
  return true;
}

bool SetPanelProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* c = static_cast<TPanel*>(comp);
  if (name == "BevelOuter" || name == "BevelInner") return true;  // panels are flat here
  return SetControlProperty(c, name, v);
}

bool SetEditProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* c = static_cast<TEdit*>(comp);
  if (name == "MaxLength") c->SetMaxLength(v.AsInt());
  else if (name == "BorderStyle") return true;  // edits have no border here
  else if (name == "Text") c->SetText(v.text);
  else return SetControlProperty(c, name, v);
  return true;
}

bool SetFormProperty(TComponent* comp, const std::string& name, const LayoutValue& v) {
  auto* c = static_cast<TCustomForm*>(comp);
  if (name == "ClientWidth") c->SetClientWidth(v.AsInt());
  else if (name == "ClientHeight") c->SetClientHeight(v.AsInt());
  else if (name == "BorderStyle" || name == "Position") return true;  // always borderless, centred
  else if (name == "DoubleBuffered") c->SetDoubleBuffered(v.AsBool());
  else return SetControlProperty(c, name, v);
  return true;
}

void RegisterStandard() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterLayoutClass(
      "TImage", [](TComponent* o) { return new TImage(o); }, SetImageProperty);
  RegisterLayoutClass(
      "TLabel", [](TComponent* o) { return new TLabel(o); }, SetLabelProperty);
  RegisterLayoutClass(
      "TPanel", [](TComponent* o) { return new TPanel(o); }, SetPanelProperty);
  RegisterLayoutClass(
      "TEdit", [](TComponent* o) { return new TEdit(o); }, SetEditProperty);
}

}  // namespace

bool LayoutValue::AsBool() const {
  if (kind == Ident) return text == "True" || text == "true";
  if (kind == Number) return number != 0;
  return false;
}

int LayoutValue::AsInt() const { return static_cast<int>(number); }

TColor LayoutValue::AsColor() const {
  if (kind == Number) return static_cast<TColor>(number);
  auto it = ColorNames().find(text);
  return it == ColorNames().end() ? clBlack : it->second;
}

void RegisterLayoutClass(const std::string& className, ComponentFactory factory, PropertySetter setter) {
  Registry()[className] = {std::move(factory), std::move(setter)};
}

bool SetControlProperty(TControl* c, const std::string& name, const LayoutValue& v) {
  if (name == "Left") c->SetLeft(v.AsInt());
  else if (name == "Top") c->SetTop(v.AsInt());
  else if (name == "Width") c->SetWidth(v.AsInt());
  else if (name == "Height") c->SetHeight(v.AsInt());
  else if (name == "Cursor") c->SetCursor(v.AsInt());
  else if (name == "Tag") c->SetTag(v.AsInt());
  else if (name == "Visible") c->SetVisible(v.AsBool());
  else if (name == "Enabled") c->SetEnabled(v.AsBool());
  else if (name == "Caption") c->SetCaption(v.text);
  else if (name == "Color") c->SetColor(v.AsColor());
  else if (name == "ParentColor") c->SetParentColor(v.AsBool());
  else if (name == "ParentFont") c->SetParentFont(v.AsBool());
  else if (name == "Font.Name") c->Font()->SetName(v.text);
  else if (name == "Font.Height") c->Font()->SetHeight(v.AsInt() < 0 ? -v.AsInt() : v.AsInt());
  else if (name == "Font.Color") c->Font()->SetColor(v.AsColor());
  else if (name == "Font.Style") c->Font()->SetBold(v.text.find("fsBold") != std::string::npos);
  else if (name == "Font.Charset") return true;
  else if (name == "Align") c->SetAlign(v.text == "alClient" ? alClient : alNone);
  else return false;
  return true;
}

void ReadLayout(TCustomForm* form, const std::string& text, const LayoutEventBinder& binder) {
  RegisterStandard();
  struct Frame {
    TComponent* comp;
    PropertySetter setter;
  };
  std::vector<Frame> stack;
  std::vector<TComponent*> created;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = Trim(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++lineNo;
    if (line.empty() || line.rfind("//", 0) == 0) {
      if (eol == text.size()) break;
      continue;
    }
    if (line.rfind("object ", 0) == 0) {
      std::string rest = Trim(line.substr(7));
      auto colon = rest.find(':');
      if (colon == std::string::npos) Malformed(lineNo, "object without class");
      std::string name = Trim(rest.substr(0, colon));
      std::string cls = Trim(rest.substr(colon + 1));
      if (stack.empty()) {
        // The form itself.
        form->SetLoading();
        form->SetName(name);
        stack.push_back({form, SetFormProperty});
        created.push_back(form);
      } else {
        auto it = Registry().find(cls);
        if (it == Registry().end()) Malformed(lineNo, "unknown class " + cls);
        TComponent* comp = it->second.factory(form);
        comp->SetLoading();
        comp->SetName(name);
        auto* parent = dynamic_cast<TWinControl*>(stack.back().comp);
        if (auto* ctl = dynamic_cast<TControl*>(comp); ctl && parent) ctl->SetParent(parent);
        stack.push_back({comp, it->second.setter});
        created.push_back(comp);
      }
      continue;
    }
    if (line == "end") {
      if (stack.empty()) Malformed(lineNo, "end without object");
      stack.pop_back();
      if (stack.empty()) break;
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || stack.empty()) Malformed(lineNo, "expected a property");
    std::string key = Trim(line.substr(0, eq));
    std::string raw = line.substr(eq + 1);
    TComponent* comp = stack.back().comp;
    if (key.rfind("On", 0) == 0) {
      std::string handler = Trim(raw);
      if (!binder.bind || !binder.bind(comp, key, handler))
        Malformed(lineNo, "unknown handler " + handler + " for " + comp->Name() + "." + key);
      continue;
    }
    LayoutValue v = ParseValue(raw, lineNo);
    if (!stack.back().setter(comp, key, v)) Malformed(lineNo, "unknown property " + comp->Name() + "." + key);
  }
  if (!stack.empty()) Malformed(lineNo, "missing end");
  for (TComponent* c : created) c->Loaded();
}
