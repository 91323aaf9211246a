#include "toolkit/Focus.h"

#include <algorithm>

#include "toolkit/Forms.h"

namespace {

bool EnabledUpToForm(const TControl* c) {
  for (; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

void Collect(TControl* c, std::vector<TControl*>& out) {
  out.push_back(c);
  if (!c->IsWindowed()) return;
  for (TControl* k : static_cast<TWinControl*>(c)->Controls()) Collect(k, out);
}

}  // namespace

bool Pressable(TCustomForm& form, TControl* c) {
  if (!c || c == &form || !c->OnClick || !c->Showing() || !EnabledUpToForm(c)) return false;
  const TPoint o = c->WindowOrigin();
  return form.ControlAtPos({o.X + c->Width() / 2, o.Y + c->Height() / 2}) == c;
}

std::vector<TControl*> FocusOrder(TCustomForm& form, const std::vector<AccessControl>& listed) {
  std::vector<TControl*> order;
  for (const AccessControl& a : listed)
    if (Pressable(form, a.control) && std::find(order.begin(), order.end(), a.control) == order.end())
      order.push_back(a.control);
  return order;
}

std::vector<TControl*> FocusOrder(TCustomForm& form) {
  std::vector<TControl*> all;
  Collect(&form, all);
  std::vector<TControl*> order;
  for (TControl* c : all)
    if (Pressable(form, c)) order.push_back(c);
  std::stable_sort(order.begin(), order.end(), [](const TControl* a, const TControl* b) {
    const TPoint pa = a->WindowOrigin(), pb = b->WindowOrigin();
    return pa.Y != pb.Y ? pa.Y < pb.Y : pa.X < pb.X;
  });
  return order;
}

TControl* NextInFocusOrder(const std::vector<TControl*>& order, TControl* from, int step) {
  if (order.empty()) return nullptr;
  const auto it = std::find(order.begin(), order.end(), from);
  if (it == order.end()) return order.front();
  const int n = static_cast<int>(order.size());
  const int i = static_cast<int>(it - order.begin());
  return order[static_cast<std::size_t>(((i + step) % n + n) % n)];
}
