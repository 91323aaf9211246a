#!/usr/bin/python3
# A small input method for the end-to-end test, on the desktop's IBus: it
# composes the letters typed into a word, shown as the program's preedit,
# until a space commits the word and the space; Backspace takes back the
# last letter and Escape cancels the word; any other key (Return, Left)
# commits the word and is passed on to the program, as some engines do.
# With no word composing every key passes. Prints where the program says
# its text goes ("place X Y W H", screen coordinates) whenever it says so.
# Registers itself with the daemon at IBUS_ADDRESS and becomes its engine;
# prints "ready" once it is.
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

NAME = "quorlx-test"


class ComposingEngine(IBus.Engine):
    __gtype_name__ = "QuorlxComposingEngine"

    def __init__(self):
        super().__init__()
        self.word = ""

    def show(self):
        self.update_preedit_text(IBus.Text.new_from_string(self.word), len(self.word), bool(self.word))

    # The preedit is emptied before the commit, as some engines do: the
    # commit must then take the composition's place, not type it anew.
    def commit(self, text):
        self.word = ""
        self.show()
        self.commit_text(IBus.Text.new_from_string(text))

    def do_process_key_event(self, keyval, keycode, state):
        if state & (IBus.ModifierType.RELEASE_MASK | IBus.ModifierType.CONTROL_MASK | IBus.ModifierType.MOD1_MASK):
            return False
        if IBus.KEY_a <= keyval <= IBus.KEY_z or IBus.KEY_A <= keyval <= IBus.KEY_Z:
            self.word += chr(keyval)
            self.show()
            return True
        if not self.word:
            return False
        if keyval == IBus.KEY_space:
            self.commit(self.word + " ")
        elif keyval == IBus.KEY_BackSpace:
            self.word = self.word[:-1]
            self.show()
        elif keyval == IBus.KEY_Escape:
            self.word = ""
            self.show()
        else:
            self.commit(self.word)
            return False
        return True

    # Where the program says its text goes, in screen coordinates.
    def do_set_cursor_location(self, x, y, w, h):
        print(f"place {x} {y} {w} {h}", flush=True)

    def do_focus_out(self):
        self.word = ""
        self.show()


def main():
    bus = IBus.Bus()
    if not bus.is_connected():
        sys.exit("ime_engine: no IBus daemon")
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine(NAME, GObject.type_from_name("QuorlxComposingEngine"))
    component = IBus.Component.new("org.quorlx.TestEngine", "test engine", "1", "GPL", "quorlx", "", "", "")
    component.add_engine(IBus.EngineDesc.new(NAME, NAME, NAME, "de", "GPL", "quorlx", "", "default"))
    bus.register_component(component)
    loop = GLib.MainLoop()

    # Asked without blocking: the daemon makes the engine through the
    # factory, which answers from the loop.
    def taken(bus, result):
        if not bus.set_global_engine_async_finish(result):
            print("ime_engine: the engine was not taken", flush=True)
            loop.quit()
            return
        print("ready", flush=True)

    bus.set_global_engine_async(NAME, -1, None, taken)
    loop.run()
    sys.exit(1)


main()
