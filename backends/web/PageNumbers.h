// What the page (page.js) and the web backend hand each other by number.
// The page takes every number from a table that the build writes from the
// definitions in C++ (tools/pagenumbers: the event kinds and key codes of
// toolkit/Backend.h, the buttons and keys held of toolkit/Types.h, the
// fields below), so it copies none by hand.
#pragma once

// The fields of an input event as the page hands them to the backend, in
// this order, each a property of the page's event: kind, position,
// button, key code, keys held (TShiftState), sent again by a held key,
// the key's place (a number the page gives each KeyboardEvent.code), the
// game controller (the browser's number of it), text still composed by an
// input method.
#define QX_PAGE_EVENT_FIELDS(X) X(kind) X(x) X(y) X(button) X(key) X(shift) X(repeat) X(code) X(device) X(composing)

#define QX_PAGE_FIELD(name) name,
enum class PageField : int { QX_PAGE_EVENT_FIELDS(QX_PAGE_FIELD) Count };
#undef QX_PAGE_FIELD
