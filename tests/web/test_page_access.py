#!/usr/bin/python3
"""The page for a player who does not see it, in Chromium headless: what
its accessibility tree (the tree a screen reader reads) holds in each phase
of a game, the live region's phrases, and whole games played by Tab, Enter,
Space and the digit keys alone, reading nothing but that tree; with less
motion asked for, the win display does not flash.

    test_page_access.py SITE REFERENCE_TOOL OUTPUT_FOLDER

as test_web.py (whose page driver it uses); screenshots land in
OUTPUT_FOLDER.
"""
import os
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import test_web as tw  # noqa: E402
from test_web import check  # noqa: E402
from test_page_ui import Tab  # noqa: E402

FIELDS = ['Grün 1', 'Rot 2', 'Gelb 3', 'Blau 4']
BUTTONS = ['Start', 'Optionen', 'Bestenliste', 'Minimieren', 'Schließen']
TAB = ('Tab', 'Tab', 9)
ENTER = ('Enter', 'Enter', 13)
SPACE = ('Space', ' ', 32)


def digit(n):
    return ('Digit%d' % n, str(n), 48 + n)


class Tree:
    """The page's accessibility tree as Chromium gives it to a screen
    reader: the nodes it does not ignore, with role, name and states."""

    def __init__(self, page):
        nodes = page.cdp('Accessibility.getFullAXTree')['nodes']
        self.by_id = {n['nodeId']: n for n in nodes}
        self.nodes = []
        for n in nodes:
            if n.get('ignored'):
                continue
            props = {p['name']: p['value'].get('value') for p in n.get('properties', [])}
            self.nodes.append((n['role'].get('value'), n.get('name', {}).get('value', ''), props, n))

    def find(self, role, name):
        """The states of the node of that role and name (a true value,
        even without states), or None."""
        return next((dict(p, role=r) for r, nm, p, _ in self.nodes if r == role and nm == name), None)

    def names(self, role):
        return [nm for r, nm, _, _ in self.nodes if r == role]

    def texts(self):
        return [nm for r, nm, _, _ in self.nodes if r == 'StaticText']

    def focused(self):
        return next(((r, nm) for r, nm, p, _ in self.nodes if p.get('focused') and r != 'RootWebArea'), None)

    def _text_below(self, node):
        out = []
        for c in node.get('childIds', []):
            n = self.by_id.get(c)
            if not n:
                continue
            if n['role'].get('value') == 'StaticText':
                out.append(n.get('name', {}).get('value', ''))
            else:
                out.extend(self._text_below(n))
        return out

    def said(self):
        """The phrases of the live region."""
        node = next((n for r, _, _, n in self.nodes if r == 'status'), None)
        return self._text_below(node) if node else []

    def lit(self):
        """The field shown pressed (lit), or None."""
        return next((nm for r, nm, p, _ in self.nodes if r == 'button' and nm in FIELDS + ['Braun 5'] and
                     p.get('pressed') == 'true'), None)

    def table(self, name):
        """The rows (cells' texts) of the table of that name."""
        t = next((n for r, nm, _, n in self.nodes if r == 'table' and nm == name), None)
        if not t:
            return None
        rows = []

        def walk(n):
            for c in n.get('childIds', []):
                k = self.by_id.get(c)
                if not k:
                    continue
                if k['role'].get('value') == 'row':
                    rows.append([' '.join(self._text_below(cell)) for cell in
                                 (self.by_id[i] for i in k.get('childIds', []) if i in self.by_id)])
                else:
                    walk(k)
        walk(t)
        return rows


def wait_tree(page, cond, seconds, what):
    return page.wait_for(lambda: (lambda t: t if cond(t) else None)(Tree(page)), seconds, what)


def tab_to(page, role, name):
    """Tab until the tree says that control has the focus."""
    for _ in range(30):
        page.key(*TAB)
        if Tree(page).focused() == (role, name):
            return True
    raise AssertionError('Tab never reached %s %r' % (role, name))


def play_level(page, known, level):
    """Watches the computer's turn in the tree (the field shown pressed)
    until the player is on turn; returns the sequence with its newest field."""
    seen, last = [], None
    end = time.time() + 30
    while time.time() < end:
        t = Tree(page)
        lit = t.lit()
        if lit and lit != last:
            seen.append(lit)
        last = lit
        if 'Du bist dran' in t.said() and t.find('StaticText', 'Stufe %d' % level):
            break
        time.sleep(0.01)
    else:
        t = Tree(page)
        raise TimeoutError('level %d never came to the player: %r %r' % (level, t.said(), t.texts()))
    assert seen, 'no field was seen lit in level %d' % level
    return known + [FIELDS.index(seen[-1]) if seen[-1] in FIELDS else 4]


def press_digits(page, seq):
    """Presses the fields by their digits, each once its field has been lit
    and gone out (a key while a field is lit would be dropped)."""
    for f in seq:
        page.key(*digit(f + 1))
        wait_tree(page, lambda t: t.lit() == FIELDS[f], 5, 'the pressed field to light')
        wait_tree(page, lambda t: t.lit() is None, 5, 'the pressed field to go out')


def type_name(page, name):
    ActionChains(page.d).send_keys(name).perform()


def test_phases_and_a_short_game(server, out):
    """Idle, ACHTUNG, the playback, the player's turn, LEIDER and the name
    entry, each as the tree holds it; the game by keys alone."""
    page = Tab(server.url, out)
    try:
        t = Tree(page)
        check(t.names('button')[:9] == BUTTONS + FIELDS and t.find('button', 'Braun 5') is None,
              'at rest the tree holds the window\'s buttons and the four fields in reading order: %r'
              % t.names('button'))
        check(all(t.find('button', f).get('disabled') for f in FIELDS) and
              {'Punkte: 0', 'Am Zug?', 'Ton Ein', 'Töne', 'Langsam'} <= set(t.texts()),
              'the fields take no press at rest; the score, whose turn and the options are read')
        order = []
        for _ in range(len(BUTTONS) + len(FIELDS)):
            page.key(*TAB)
            order.append(Tree(page).focused()[1])
        check(order == BUTTONS + FIELDS, 'Tab goes as the eye reads: %r' % order)
        tab_to(page, 'button', 'Start')
        page.key(*ENTER)
        t = wait_tree(page, lambda t: 'Achtung' in t.said(), 5, 'Achtung')
        check(t.find('StaticText', 'ACHTUNG') is not None and t.find('button', 'Stopp') is not None and
              t.find('button', 'Schließen') is None and t.find('button', 'Start').get('disabled') and
              t.find('StaticText', 'Computer') is not None,
              'during ACHTUNG: the text, "Stopp" over "Schließen", Start disabled, the computer on turn')
        page.screenshot('access-achtung')
        t = wait_tree(page, lambda t: t.lit() is not None, 5, 'the first field lit')
        check(t.find('button', t.lit()).get('disabled') and 'Du bist dran' not in t.said(),
              'in the playback the lit field is shown pressed (%s), the board takes no press' % t.lit())
        seq = play_level(page, [], 1)
        t = Tree(page)
        check(t.find('StaticText', 'Spieler') is not None and not t.find('button', FIELDS[0]).get('disabled') and
              t.said() == ['Stufe 1', 'Du bist dran'],
              'on the player\'s turn the fields take presses and the region says %r' % t.said())
        press_digits(page, seq)
        seq = play_level(page, seq, 2)
        page.key(*digit((seq[0] + 1) % 4 + 1))  # wrong
        t = wait_tree(page, lambda t: 'Leider falsch' in t.said(), 5, 'Leider falsch')
        check(t.find('StaticText', 'LEIDER FALSCH') is not None, 'LEIDER: the text and "Leider falsch" said')
        page.screenshot('access-leider')
        t = wait_tree(page, lambda t: t.find('textbox', 'Name für Platz 1'), 10, 'the name entry')
        check(t.said() == ['Platz 1 mit 1 Punkt: gib deinen Namen ein'] and
              t.focused() == ('textbox', 'Name für Platz 1') and t.find('StaticText', 'Gib deinen Namen ein') and
              t.find('button', 'ok').get('disabled'),
              'the name entry says rank and score and holds the focused name field: %r' % t.said())
        rows = t.table('Bestenliste')
        check(rows and rows[0] == ['Platz', 'Punkte', 'Name'] and len(rows) == 11 and rows[1][:2] == ['1', '1'],
              'the best list is a table of rank, score and name: %r' % (rows[:3] if rows else rows))
        type_name(page, 'Ida')
        t = wait_tree(page, lambda t: not t.find('button', 'ok').get('disabled'), 5, 'ok enabled')
        check(t.table('Bestenliste')[1] == ['1', '1', 'Ida'], 'the typed name stands in its row')
        tab_to(page, 'button', 'ok')
        page.key(*ENTER)
        t = wait_tree(page, lambda t: t.find('button', 'Start') is not None, 5, 'the window again')
        check('Ida' in tw.stored_text(page), 'ok reached by Tab and pressed by Enter stores the name')
    finally:
        page.close()


def test_won_with_less_motion(server, out):
    """The options set by keys (Schnell), then a whole game won by keys,
    with less motion asked for: the win display's board stands lit."""
    # Chromium as a browser set to reduce motion.
    page = Tab(server.url, out, flags=('--force-prefers-reduced-motion',))
    try:
        check(page.js("return matchMedia('(prefers-reduced-motion: reduce)').matches"),
              'the browser asks for less motion')
        tab_to(page, 'button', 'Optionen')
        page.key(*ENTER)
        t = wait_tree(page, lambda t: t.find('checkbox', 'Ton'), 5, 'the options')
        check(t.find('checkbox', 'Ton').get('checked') == 'true' and t.find('radio', 'Langsam').get('checked') == 'true'
              and t.find('radiogroup', 'Tempo') is not None and t.find('radiogroup', 'Klang') is not None and
              t.find('checkbox', 'Fünf Felder').get('checked') == 'false',
              'the options are check boxes and groups of values with their states')
        tab_to(page, 'radio', 'Schnell')
        page.key(*SPACE)
        t = wait_tree(page, lambda t: t.find('radio', 'Schnell').get('checked') == 'true', 5, 'Schnell chosen')
        check(t.find('radio', 'Langsam').get('checked') == 'false', 'Space on "Schnell" chooses it')
        tab_to(page, 'button', 'ok')
        page.key(*ENTER)
        wait_tree(page, lambda t: t.find('StaticText', 'Schnell'), 5, 'the window with Schnell')
        tab_to(page, 'button', 'Start')
        page.key(*ENTER)
        seq = []
        for level in range(1, 14):
            seq = play_level(page, seq, level)
            if level < 13:
                press_digits(page, seq)
        press_digits(page, seq[:-1])
        n = page.frame_count()
        page.key(*digit(seq[-1] + 1))
        t = wait_tree(page, lambda t: 'Gewonnen' in t.said(), 10, 'Gewonnen')
        check(t.find('StaticText', 'GEWONNEN, Erwartete Stufe erreicht') is not None and t.said() == ['Gewonnen'],
              'GEWONNEN: the text and "Gewonnen" said')
        page.screenshot('access-won')
        t = wait_tree(page, lambda t: t.find('textbox', 'Name für Platz 1'), 10, 'the winner\'s name entry')
        check(t.said() == ['Platz 1 mit 91 Punkten: gib deinen Namen ein'], 'the winner is asked for the name: %r'
              % t.said())
        # The board's middles from the last press on: the field lit and out,
        # the board lit once and dark once, the list; flashing would change
        # them 18 times.
        frames = page.frames(n)
        changes = sum(1 for a, b in zip(frames, frames[1:]) if a['m'] != b['m'])
        check(changes <= 5, 'with less motion the win display does not flash (%d changes of the board)' % changes)
        type_name(page, 'Kim')
        page.key(*ENTER)
        wait_tree(page, lambda t: t.find('button', 'Start') is not None, 5, 'the window again')
        check('091 Kim' in tw.stored_text(page), 'the winner\'s name is stored with 91 points')
    finally:
        page.close()


def main():
    site, tool, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    server = tw.Server(site)
    try:
        test_phases_and_a_short_game(server, out)
        test_won_with_less_motion(server, out)
    finally:
        server.stop()
    return tw.summary()


if __name__ == '__main__':
    sys.exit(main())
