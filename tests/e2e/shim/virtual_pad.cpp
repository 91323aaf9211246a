// Preloaded into the game by an end-to-end test: a game controller
// attached through SDL's virtual joystick once the game has started SDL's
// controllers, driven by the test's commands, one a line, from the fifo
// $QUORLX_PAD_FIFO:
//   plug | unplug | down BUTTON | up BUTTON | press BUTTON | axis X|Y PLACE
// (BUTTON: A B X Y LB RB START BACK UP DOWN LEFT RIGHT), and
//   key KEYSYM    (a key of the keyboard, through the X server's XTest)
// It writes to $QUORLX_PAD_LOG, each line with the monotonic clock's
// milliseconds: every command as it is carried out ("cmd ..."), and after
// every frame the game shows, when they changed, the window's colours at
// the five fields' points and the board's centre ("px c0 c1 c2 c3 c4 cc",
// 0xRRGGBB), what the player sees lit. The brown field's point lies below
// "ACHTUNG"; the centre shows the marker of a wrong press on brown.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "tests/support/VirtualPad.h"

namespace {

// A point on each field (field number order) that every skin's picture
// covers, and the centre.
const int kPointX[6] = {128, 245, 128, 244, 186, 186};
const int kPointY[6] = {146, 149, 262, 260, 232, 203};

std::FILE* g_log = nullptr;
std::mutex g_log_lock;
std::atomic<unsigned long> g_window{0};  // the game's X window, once it shows a frame
int g_index = -1;                        // the virtual controller's device index, or -1
SDL_Joystick* g_joystick = nullptr;

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void Log(const std::string& line) {
  if (!g_log) return;
  std::lock_guard<std::mutex> hold(g_log_lock);
  std::fprintf(g_log, "%.3f %s\n", NowMs(), line.c_str());
  std::fflush(g_log);
}

int Button(const std::string& name) {
  static const std::map<std::string, int> buttons = {
      {"A", SDL_CONTROLLER_BUTTON_A},
      {"B", SDL_CONTROLLER_BUTTON_B},
      {"X", SDL_CONTROLLER_BUTTON_X},
      {"Y", SDL_CONTROLLER_BUTTON_Y},
      {"LB", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {"RB", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {"START", SDL_CONTROLLER_BUTTON_START},
      {"BACK", SDL_CONTROLLER_BUTTON_BACK},
      {"UP", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"DOWN", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"LEFT", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"RIGHT", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  const auto it = buttons.find(name);
  return it == buttons.end() ? -1 : it->second;
}

// The game reads its controllers while one is plugged in; for the plug
// itself it is woken by an event of no meaning to its window.
void Wake(Display* d) {
  const unsigned long w = g_window;
  if (!d || !w) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "QUORLX_TEST_WAKE", False);
  ev.xclient.format = 32;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
}

void Carry(Display* d, const std::string& line) {
  char word[32] = "", arg[64] = "";
  int value = 0;
  const int n = std::sscanf(line.c_str(), "%31s %63s %d", word, arg, &value);
  if (n < 1) return;
  const std::string cmd = word;
  if (cmd == "plug" && g_index < 0) {
    g_index = PlugInVirtualPad();
    g_joystick = g_index < 0 ? nullptr : SDL_JoystickOpen(g_index);
    Log("cmd " + line + (g_joystick ? "" : std::string(" failed: ") + SDL_GetError()));
    Wake(d);
    return;
  }
  if (cmd == "unplug" && g_index >= 0) {
    SDL_JoystickClose(g_joystick);
    SDL_JoystickDetachVirtual(g_index);
    g_joystick = nullptr;
    g_index = -1;
    Log("cmd " + line);
    Wake(d);
    return;
  }
  if (cmd == "key") {
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(arg));
    Log("cmd " + line);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XFlush(d);
    usleep(40000);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    return;
  }
  if (!g_joystick) {
    Log("cmd " + line + " refused: no controller");
    return;
  }
  if (cmd == "axis") {
    Log("cmd " + line);
    SDL_JoystickSetVirtualAxis(g_joystick,
                               std::strcmp(arg, "Y") == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>(value));
    return;
  }
  const int b = Button(arg);
  if (b < 0) return;
  Log("cmd " + line);
  if (cmd == "down" || cmd == "press") SDL_JoystickSetVirtualButton(g_joystick, b, SDL_PRESSED);
  if (cmd == "press") usleep(60000);
  if (cmd == "up" || cmd == "press") SDL_JoystickSetVirtualButton(g_joystick, b, SDL_RELEASED);
}

void* Commands(void*) {
  // The game starts SDL's controllers on a thread of its own at start.
  for (int i = 0; i < 1000 && !SDL_WasInit(SDL_INIT_GAMECONTROLLER); ++i) usleep(10000);
  Display* d = XOpenDisplay(nullptr);
  const char* fifo = std::getenv("QUORLX_PAD_FIFO");
  for (;;) {
    std::FILE* in = std::fopen(fifo, "r");
    if (!in) return nullptr;
    char line[256];
    while (std::fgets(line, sizeof line, in)) {
      line[std::strcspn(line, "\n")] = '\0';
      Carry(d, line);
    }
    std::fclose(in);  // the writer went; wait for the next
  }
}

__attribute__((constructor)) void StartCommands() {
  const char* fifo = std::getenv("QUORLX_PAD_FIFO");
  const char* log = std::getenv("QUORLX_PAD_LOG");
  if (!fifo || !log) return;
  g_log = std::fopen(log, "a");
  pthread_t t;
  pthread_create(&t, nullptr, Commands, nullptr);
  pthread_detach(t);
}

}  // namespace

// The game shows a frame: the real call, then the colours at the fields.
extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int numrects) {
  using Fn = int (*)(SDL_Window*, const SDL_Rect*, int);
  static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int result = real(window, rects, numrects);
  if (!g_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) g_window = info.info.x11.window;
  }
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || s->format->BytesPerPixel != 4 || s->w < 500 || s->h < 388) return result;
  std::string line = "px";
  for (int f = 0; f < 6; ++f) {
    const Uint32 v =
        *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + kPointY[f] * s->pitch + kPointX[f] * 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    char hex[16];
    std::snprintf(hex, sizeof hex, " %02x%02x%02x", r, g, b);
    line += hex;
  }
  static std::string last;
  if (line != last) {
    last = line;
    Log(line);
  }
  return result;
}
