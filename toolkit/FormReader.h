// Reads a window layout: a text of nested objects with their properties,
//
//   object FormQuorl: TFormQuorl
//     Caption = 'Lurben'
//     object hig: TImage
//       Cursor = 99
//       OnMouseDown = FormMouseDown
//     end
//   end
//
// and creates the components it describes, owned by the form, each child
// of the object it is nested in, in the order they stand (which is their
// stacking order). Properties are set in the order they stand, as each
// component is created; when all are read, every component hears Loaded().
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/Controls.h"

class TCustomForm;

// One value of the layout: a number, a quoted text, an identifier (True,
// clBlack, pbOne), or a set ([fsBold]).
struct LayoutValue {
  enum Kind { Number, Text, Ident, Set } kind = Ident;
  long long number = 0;
  std::string text;  // the text, the identifier, or the set's items joined by ","
  bool AsBool() const;
  int AsInt() const;
  TColor AsColor() const;
};

// Applies one property to a component; false when the property is unknown.
using PropertySetter = std::function<bool(TComponent* c, const std::string& name, const LayoutValue& v)>;
using ComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Knows the layer's own controls (TImage, TLabel, TPanel, TEdit); more can
// be registered.
void RegisterLayoutClass(const std::string& className, ComponentFactory factory, PropertySetter setter);

struct LayoutEventBinder {
  // Binds an event property (OnClick = strtClick) of a component; false
  // when the handler is unknown.
  std::function<bool(TComponent* c, const std::string& event, const std::string& handler)> bind;
};

// Reads the layout text into the form. Raises Exception on a malformed
// layout, an unknown class or property, or an unknown handler.
void ReadLayout(TCustomForm* form, const std::string& text, const LayoutEventBinder& binder);

// The properties every control understands: Left, Top, Width, Height,
// Cursor, Tag, Visible, Enabled, Caption, Color, ParentColor, ParentFont,
// Font.Name/Height/Color/Style, Align; false when the name is none of them.
bool SetControlProperty(TControl* c, const std::string& name, const LayoutValue& v);
