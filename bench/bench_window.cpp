// Measures the real program from outside, in its real window on an X
// server: it starts the game, watches the screen by fast reads of the
// window's pixels and the sound device's output (SDL's disk driver, made
// unbuffered by bench_unbuffered.so), clicks with XTest and reads the
// process's CPU time from /proc. One run prints key=value lines that
// scripts/bench.sh gathers into a table.
//   quorlx_bench_window GAME rest SECONDS
//       start -> fully painted window, memory, CPU and wake-ups at rest,
//       close -> exit while idle
//   quorlx_bench_window GAME game LEVELS WAIT_MS
//       a game played by the program's own rules: CPU in the countdown,
//       the playback and the player's turn; every lit time and gap; tone
//       onsets; a wrong press and the failure display; close -> exit on
//       the best list
//   quorlx_bench_window GAME close PHASE      (countdown|playback|turn)
//   quorlx_bench_window GAME list             (best-list button -> settled)
// The game's environment (DISPLAY, XDG_DATA_HOME, SDL_AUDIODRIVER, ...)
// is passed on; times are CLOCK_MONOTONIC, the clock of the game's ticks.
// Through a sound server: QUORLX_BENCH_SERVER_PID adds the server's CPU
// beside the game's (at rest, in the playback); QUORLX_BENCH_MONITOR names
// the server's source to record (the null sink's monitor, by parec), whose
// samples then give the tone onsets in place of SDL's disk driver.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchReference.h"

namespace {

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void Out(const char* key, double v) { std::printf("%s=%.3f\n", key, v); }

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "bench_window: %s\n", what);
  std::exit(1);
}

// ---------------------------------------------------------------- the process

pid_t g_pid = 0;
pid_t g_recorder = 0;  // parec, recording the sound server's sink
pid_t g_server = 0;    // the sound server, when its CPU is measured

void StopRecorder() {
  if (g_recorder <= 0) return;
  kill(g_recorder, SIGTERM);
  waitpid(g_recorder, nullptr, 0);
  g_recorder = 0;
}

// CPU time of every thread of the process so far, in ms, and the number
// of times its threads went to sleep and woke again.
struct Cpu {
  double ms = 0;
  double mainMs = 0;  // of it, the main thread's
  long long switches = 0;
};

// A thread that ended (the sound device's, when the device closes) keeps
// counting with what it had spent when it was last seen.
Cpu ReadCpu(pid_t pid) {
  struct Seen {
    double ms = 0;
    long long switches = 0;
  };
  static std::map<std::pair<pid_t, long>, Seen> seen;
  std::string dir = "/proc/" + std::to_string(pid) + "/task";
  DIR* d = opendir(dir.c_str());
  Cpu c;
  if (!d) return c;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    Seen now;
    std::ifstream s(dir + "/" + e->d_name + "/schedstat");
    unsigned long long run = 0;
    if (!(s >> run)) continue;
    now.ms = run / 1e6;
    if (std::atol(e->d_name) == pid) c.mainMs = now.ms;
    std::ifstream st(dir + "/" + e->d_name + "/status");
    std::string line;
    while (std::getline(st, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        now.switches += std::atoll(line.c_str() + line.find(':') + 1);
    }
    seen[{pid, std::atol(e->d_name)}] = now;
  }
  closedir(d);
  for (const auto& [key, t] : seen) {
    if (key.first != pid) continue;
    c.ms += t.ms;
    c.switches += t.switches;
  }
  return c;
}

double StatusKb(pid_t pid, const char* key, const char* file = "status") {
  std::ifstream s("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  double sum = 0;
  while (std::getline(s, line)) {
    if (line.rfind(key, 0) == 0) sum += std::atof(line.c_str() + std::strlen(key));
  }
  return sum;
}

void Launch(const char* game) {
  g_pid = fork();
  if (g_pid < 0) Die("fork");
  if (g_pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
    execl(game, game, static_cast<char*>(nullptr));
    _exit(127);
  }
}

// Waits for the process to end; ms it took from `from`, or -1 after 5 s.
double WaitExit(double from) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(g_pid, &status, WNOHANG);
    if (r == g_pid) {
      double t = Now() - from;
      g_pid = 0;
      return t;
    }
    if (Now() - from > 5000) {
      kill(g_pid, SIGKILL);
      waitpid(g_pid, &status, 0);
      g_pid = 0;
      return -1;
    }
    usleep(100);
  }
}

// ---------------------------------------------------------------- the screen

Display* g_dpy = nullptr;
Window g_win = 0;
int g_wx = 0, g_wy = 0;  // the window's top-left corner on the screen

Window FindWindow() {
  Atom list = XInternAtom(g_dpy, "_NET_CLIENT_LIST", False);
  Atom pidAtom = XInternAtom(g_dpy, "_NET_WM_PID", False);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(g_dpy, DefaultRootWindow(g_dpy), list, 0, 1024, False, XA_WINDOW, &type, &format, &n, &after,
                         &data) == Success &&
      data) {
    auto* wins = reinterpret_cast<Window*>(data);
    for (unsigned long i = 0; i < n && !found; ++i) {
      unsigned char* p = nullptr;
      unsigned long pn = 0;
      if (XGetWindowProperty(g_dpy, wins[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &pn, &after, &p) ==
              Success &&
          p) {
        if (pn == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(p)) == g_pid) found = wins[i];
        XFree(p);
      }
    }
    XFree(data);
  }
  return found;
}

// One shared-memory grab of a screen rectangle.
struct Grab {
  XImage* img = nullptr;
  XShmSegmentInfo shm{};
  int x = 0, y = 0, w = 0, h = 0;  // window coordinates

  void Init(int wx, int wy, int ww, int wh) {
    x = wx, y = wy, w = ww, h = wh;
    img = XShmCreateImage(g_dpy, DefaultVisual(g_dpy, 0), DefaultDepth(g_dpy, 0), ZPixmap, nullptr, &shm, w, h);
    shm.shmid = shmget(IPC_PRIVATE, img->bytes_per_line * img->height, IPC_CREAT | 0600);
    shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(g_dpy, &shm);
    XSync(g_dpy, False);
    shmctl(shm.shmid, IPC_RMID, nullptr);
  }
  // Reads the rectangle; the time is when the read came back.
  double Read() {
    XShmGetImage(g_dpy, DefaultRootWindow(g_dpy), img, g_wx + x, g_wy + y, AllPlanes);
    return Now();
  }
  // 0x00BBGGRR at window coordinates.
  std::uint32_t At(int wx, int wy) const {
    unsigned long p = XGetPixel(img, wx - x, wy - y);
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
  }
};

void Click(int wx, int wy) {
  XTestFakeMotionEvent(g_dpy, 0, g_wx + wx, g_wy + wy, 0);
  XTestFakeButtonEvent(g_dpy, 1, True, 0);
  XTestFakeButtonEvent(g_dpy, 1, False, 0);
  XFlush(g_dpy);
}

void Close() {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = g_win;
  e.xclient.message_type = XInternAtom(g_dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(g_dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(g_dpy, g_win, False, NoEventMask, &e);
  XFlush(g_dpy);
}

// ---------------------------------------------------------------- what the game shows

std::vector<std::uint32_t> g_idle;  // the idle window, composed headless
int g_w = 0, g_h = 0;

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

DecodedImage Bitmap(const char* name) {
  DecodedImage img;
  if (!benchref::LoadBitmap(name, img.width, img.height, img.pixels)) Die(name);
  return img;
}

constexpr std::uint32_t kOrange = 0x0066FF;
constexpr int kBoardX = 50, kBoardY = 70;
struct Field {
  int left, top;
  const char* picture;
  int px = 0, py = 0;  // the point watched (window coordinates)
  std::uint32_t lit = 0;
};
Field g_fields[4] = {{69, 86, "GRN"}, {190, 87, "RT1"}, {68, 208, "GL1"}, {190, 208, "BL1"}};
int g_boardPx = 0, g_boardPy = 0;
std::uint32_t g_bright = 0, g_dark = 0;

void ComposeReference() {
  benchref::ComposeIdle(g_idle, g_w, g_h);

  DecodedImage sim = Bitmap("SIM"), sid = Bitmap("SID");
  auto board = [&](const DecodedImage& b, int x, int y) { return b.pixels[(y - kBoardY) * b.width + (x - kBoardX)]; };
  std::vector<DecodedImage> pics;
  for (Field& f : g_fields) {
    pics.push_back(Bitmap(f.picture));
    const DecodedImage& p = pics.back();
    int cx = p.width / 2, cy = p.height / 2;
    // The point nearest the picture's centre that the lit field changes
    // against both the bright and the dark board.
    for (int r = 0; r < 60 && !f.px; ++r) {
      for (int dy = -r; dy <= r && !f.px; ++dy) {
        for (int dx = -r; dx <= r && !f.px; ++dx) {
          int x = cx + dx, y = cy + dy;
          if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
          std::uint32_t c = p.pixels[y * p.width + x];
          int wx = f.left + x, wy = f.top + y;
          if (c != kOrange && c != board(sim, wx, wy) && c != board(sid, wx, wy)) {
            f.px = wx;
            f.py = wy;
            f.lit = c;
          }
        }
      }
    }
    if (!f.px) Die("no point to watch on a field");
  }
  // A point of the board outside every field, where the bright and the
  // dark board differ: it shows the flashes.
  for (int y = kBoardY + 20; y < kBoardY + 250 && !g_boardPx; ++y) {
    for (int x = kBoardX + 20; x < kBoardX + 250 && !g_boardPx; ++x) {
      bool outside = true;
      for (int i = 0; i < 4; ++i) {
        const Field& f = g_fields[i];
        const DecodedImage& p = pics[i];
        if (x >= f.left && y >= f.top && x < f.left + p.width && y < f.top + p.height &&
            p.pixels[(y - f.top) * p.width + (x - f.left)] != kOrange)
          outside = false;
      }
      // Off the centre, the marker's places and the texts shown over the board.
      static const int kCovered[][4] = {{140, 155, 235, 250}, {115, 118, 261, 164}, {107, 245, 265, 291},
                                        {87, 177, 285, 225},  {67, 170, 309, 240},  {107, 125, 149, 167},
                                        {224, 128, 266, 170}, {107, 241, 149, 283}, {223, 239, 265, 281}};
      for (auto& r : kCovered)
        if (x >= r[0] - 2 && y >= r[1] - 2 && x < r[2] + 2 && y < r[3] + 2) outside = false;
      if (outside && board(sim, x, y) != board(sid, x, y)) {
        g_boardPx = x;
        g_boardPy = y;
        g_bright = board(sim, x, y);
        g_dark = board(sid, x, y);
      }
    }
  }
  if (!g_boardPx) Die("no point to watch on the board");
}

Grab g_full, g_board;

// Starts the game and waits until its window shows the idle frame whole.
// Until the window is on the screen the watcher looks every 0.5 ms, not
// without pause: a watcher that keeps the X server busy delays the game's
// own requests to it and so makes the start it measures longer. Once the
// window is there, the screen is read without pause.
void StartAndWaitPainted(const char* game) {
  double t0 = Now();
  Launch(game);
  for (;;) {
    if (Now() - t0 > 10000) Die("the window did not appear");
    if (!g_win) {
      g_win = FindWindow();
      if (!g_win) {
        usleep(500);
        continue;
      }
    }
    Window child;
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_dpy, g_win, &a) || a.map_state != IsViewable) {
      usleep(500);
      continue;
    }
    XTranslateCoordinates(g_dpy, g_win, DefaultRootWindow(g_dpy), 0, 0, &g_wx, &g_wy, &child);
    if (!g_full.img) {
      g_full.Init(0, 0, g_w, g_h);
      g_board.Init(kBoardX, kBoardY, 270, 268);
    }
    double t = g_full.Read();
    bool same = true;
    for (int y = 0; y < g_h && same; ++y)
      for (int x = 0; x < g_w && same; ++x) same = g_full.At(x, y) == g_idle[y * g_w + x];
    if (same) {
      Out("start_ms", t - t0);
      return;
    }
  }
}

// ---------------------------------------------------------------- the sound device's output

// Follows the file that SDL's disk driver writes; every sample's time is
// the time its write was seen (plus its place within that write). Or reads
// a recording of the sound server's sink: every sample's time is the time
// the read that brought it came back, the latest moment at which the
// server can have mixed it (the sink renders ahead of the clock, so a
// sample's place within the read says nothing more).
struct Disk {
  int fd = -1;
  int rate = 0;
  bool recording = false;
  long long frames = 0;
  long long silentRun = 0;
  double lastWrite = 0;
  std::vector<double> onsets;  // ms

  std::string path;

  // The file appears when the device opens, with the first sound.
  void Open(const char* p, int r) {
    rate = r;
    path = p;
  }
  // Records the sound server's source through parec.
  void Record(const char* source, int r) {
    rate = r;
    recording = true;
    int pipefd[2];
    if (pipe(pipefd) != 0) Die("pipe");
    pid_t child = fork();
    if (child < 0) Die("fork");
    if (child == 0) {
      dup2(pipefd[1], 1);
      close(pipefd[0]);
      close(pipefd[1]);
      const std::string rateArg = "--rate=" + std::to_string(r);
      execlp("parec", "parec", "--raw", "--format=s16le", rateArg.c_str(), "--channels=1", "--latency-msec=1", "-d",
             source, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipefd[1]);
    fd = pipefd[0];
    fcntl(fd, F_SETFL, O_NONBLOCK);
    g_recorder = child;
    std::atexit(StopRecorder);
  }
  void Poll() {
    if (fd < 0 && !path.empty()) fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    // A file written anew (the device opened again) is read from its start.
    struct stat st;
    if (!recording && fstat(fd, &st) == 0 && st.st_size < lseek(fd, 0, SEEK_CUR)) lseek(fd, 0, SEEK_SET);
    std::int16_t buf[8192];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      double t = Now();
      // A device that slept wrote nothing meanwhile: a write after a
      // pause starts afresh.
      if (t - lastWrite > 20) silentRun = rate;
      lastWrite = t;
      long long count = n / 2;
      for (long long i = 0; i < count; ++i) {
        if (std::abs(buf[i]) > 200) {
          const double at = recording ? t : t + 1000.0 * i / rate;
          if (silentRun > rate / 50) onsets.push_back(at);
          silentRun = 0;
        } else {
          ++silentRun;
        }
      }
      frames += count;
    }
  }
};
Disk g_disk;

// CPU time the game spent in the disk driver's writes so far (ms), as
// bench_unbuffered.so counts it; 0 without its file.
double DiskWriteCpuMs() {
  const char* path = std::getenv("QUORLX_BENCH_WRITE_CPU");
  double ms = 0;
  int fd = path ? open(path, O_RDONLY) : -1;
  if (fd < 0) return 0;
  if (read(fd, &ms, sizeof ms) != static_cast<ssize_t>(sizeof ms)) ms = 0;
  close(fd);
  return ms;
}

// ---------------------------------------------------------------- the board as seen

enum BoardState { kOther, kBright, kDark };
struct Sample {
  double t;
  int lit;  // field lit, -1 none
  BoardState board;
};

Sample Look() {
  Sample s;
  s.t = g_board.Read();
  g_disk.Poll();
  s.lit = -1;
  for (int i = 0; i < 4; ++i)
    if (g_board.At(g_fields[i].px, g_fields[i].py) == g_fields[i].lit) s.lit = i;
  std::uint32_t b = g_board.At(g_boardPx, g_boardPy);
  s.board = b == g_bright ? kBright : b == g_dark ? kDark : kOther;
  return s;
}

// Watches until pred holds for a sample; that sample.
Sample Until(const std::function<bool(const Sample&)>& pred, double limitMs = 15000) {
  double t0 = Now();
  for (;;) {
    Sample s = Look();
    if (pred(s)) return s;
    if (s.t - t0 > limitMs) Die("timed out watching the board");
  }
}

struct Stats {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Quantile(double q) const {
    if (v.empty()) return NAN;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[static_cast<std::size_t>(std::min<double>(s.size() - 1, std::floor(q * s.size())))];
  }
};

// Lateness of every lit time and gap against the table, in ms.
Stats g_lateness, g_onset;
int g_tonesLit = 0;  // fields lit in the playbacks; g_onset holds the tones heard with them
double g_cpuPlayMs = 0, g_cpuPlayMainMs = 0, g_cpuPlayWriteMs = 0, g_playMs = 0, g_serverPlayMs = 0;

// Watches one playback of `count` tones (the shield is up) and returns the
// fields it showed. Lit time and gap of "Schnell": 225 and 120 ms.
std::vector<int> WatchPlayback(int count, int litMs, int gapMs, double* firstLit) {
  std::vector<int> seq;
  double lastOff = 0;
  Cpu c0{}, s0{};
  double t0 = 0, w0 = 0;
  for (int i = 0; i < count; ++i) {
    Sample on = Until([](const Sample& s) { return s.lit >= 0; });
    if (i == 0) {
      c0 = ReadCpu(g_pid);
      if (g_server) s0 = ReadCpu(g_server);
      w0 = DiskWriteCpuMs();
      t0 = on.t;
      if (firstLit) *firstLit = on.t;
    } else {
      g_lateness.Add(on.t - lastOff - gapMs);
    }
    seq.push_back(on.lit);
    std::size_t before = g_disk.onsets.size();
    Sample off = Until([&](const Sample& s) { return s.lit != on.lit; });
    g_lateness.Add(off.t - on.t - litMs);
    ++g_tonesLit;
    for (std::size_t k = before; k < g_disk.onsets.size(); ++k) {
      double d = g_disk.onsets[k] - on.t;
      if (d > -30 && d < 100) {
        g_onset.Add(d);
        break;
      }
    }
    lastOff = off.t;
  }
  Cpu c1 = ReadCpu(g_pid);
  g_cpuPlayMs += c1.ms - c0.ms;
  g_cpuPlayMainMs += c1.mainMs - c0.mainMs;
  g_cpuPlayWriteMs += DiskWriteCpuMs() - w0;
  if (g_server) g_serverPlayMs += ReadCpu(g_server).ms - s0.ms;
  g_playMs += lastOff - t0;
  return seq;
}

// The player presses the fields in order, each once the last one's light
// has gone out.
void Press(const std::vector<int>& seq) {
  for (int f : seq) {
    Click(g_fields[f].px, g_fields[f].py);
    Until([&](const Sample& s) { return s.lit == f; });
    Until([&](const Sample& s) { return s.lit != f; });
  }
}

void Settings(const char* speed) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (!xdg) Die("XDG_DATA_HOME must be set");
  std::string dir = std::string(xdg) + "/quorlx";
  std::string cmd = "mkdir -p '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) Die("mkdir");
  std::string user = benchref::UserName();
  std::ofstream f(dir + "/QuorlX.mrk");
  // QUORLX_BENCH_SOUND=0 plays without sound, to tell the sound's share.
  const char* sound = std::getenv("QUORLX_BENCH_SOUND");
  f << "[" << user << "]\nlaut=" << (sound && std::string(sound) == "0" ? 0 : 1)
    << "\nhund=0\nviel=0\nohne=0\nschnell=" << speed << "\n";
}

void CloseAndTime(const char* key) {
  double t = Now();
  Close();
  Out(key, WaitExit(t));
}

double CpuPercent(double cpuMs, double wallMs) { return wallMs > 0 ? 100.0 * cpuMs / wallMs : NAN; }

void MeasureRest(double seconds, const char* prefix) {
  Cpu a = ReadCpu(g_pid), sa = g_server ? ReadCpu(g_server) : Cpu{};
  double t0 = Now();
  usleep(static_cast<useconds_t>(seconds * 1e6));
  Cpu b = ReadCpu(g_pid), sb = g_server ? ReadCpu(g_server) : Cpu{};
  double wall = Now() - t0;
  std::string k = prefix;
  Out((k + "_cpu_pct").c_str(), CpuPercent(b.ms - a.ms, wall));
  if (g_server) Out((k + "_server_cpu_pct").c_str(), CpuPercent(sb.ms - sa.ms, wall));
  Out((k + "_wakeups_per_s").c_str(), (b.switches - a.switches) * 1000.0 / wall);
}

constexpr int kStartX = 306, kStartY = 36;  // the start button
constexpr int kListX = 393, kListY = 36;    // the best-list button

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die("usage: quorlx_bench_window GAME MODE ...");
  const char* game = argv[1];
  std::string mode = argv[2];
  signal(SIGPIPE, SIG_IGN);
  Settings("2");
  ComposeReference();
  g_dpy = XOpenDisplay(nullptr);
  if (!g_dpy) Die("no display");
  if (const char* disk = std::getenv("SDL_DISKAUDIOFILE")) unlink(disk);

  StartAndWaitPainted(game);
  if (const char* server = std::getenv("QUORLX_BENCH_SERVER_PID")) g_server = std::atoi(server);
  if (const char* monitor = std::getenv("QUORLX_BENCH_MONITOR")) {
    g_disk.Record(monitor, 44100);
  } else if (const char* disk = std::getenv("SDL_DISKAUDIOFILE")) {
    g_disk.Open(disk, 44100);
  }
  XTestFakeMotionEvent(g_dpy, 0, g_wx + 480, g_wy + 370, 0);  // the pointer rests off the board
  XFlush(g_dpy);

  if (mode == "rest") {
    double secs = argc > 3 ? std::atof(argv[3]) : 10;
    usleep(500000);
    Out("rss_peak_mib", StatusKb(g_pid, "VmHWM:") / 1024);
    Out("pss_mib", StatusKb(g_pid, "Pss:", "smaps_rollup") / 1024);
    // What the process alone holds: unlike its PSS this does not depend on
    // how many other programs share its libraries at the moment.
    Out("uss_mib",
        (StatusKb(g_pid, "Private_Clean:", "smaps_rollup") + StatusKb(g_pid, "Private_Dirty:", "smaps_rollup")) / 1024);
    MeasureRest(secs, "rest");
    CloseAndTime("close_idle_ms");
    return 0;
  }

  if (mode == "list") {
    usleep(300000);
    double t0 = Now();
    Click(kListX, kListY);
    // Settled: the last change of the window before 600 ms without one.
    std::vector<std::uint32_t> last(static_cast<std::size_t>(g_w) * g_h, 0);
    double lastChange = t0;
    for (;;) {
      double t = g_full.Read();
      bool changed = false;
      for (int y = 0; y < g_h; ++y)
        for (int x = 0; x < g_w; ++x) {
          std::uint32_t c = g_full.At(x, y);
          if (c != last[y * g_w + x]) {
            last[y * g_w + x] = c;
            changed = true;
          }
        }
      if (changed) lastChange = t;
      if (t - lastChange > 600) break;
    }
    Out("list_settled_ms", lastChange - t0);
    CloseAndTime("close_list_ms");
    return 0;
  }

  usleep(300000);
  Click(kStartX, kStartY);
  double clicked = Now();

  if (mode == "close") {
    std::string phase = argc > 3 ? argv[3] : "countdown";
    if (phase == "countdown") {
      usleep(800000);
    } else if (phase == "playback") {
      Until([](const Sample& s) { return s.lit >= 0; });
    } else {
      Until([](const Sample& s) { return s.lit >= 0; });
      Until([](const Sample& s) { return s.lit < 0 && s.board == kBright; });
      usleep(300000);
    }
    CloseAndTime(("close_" + phase + "_ms").c_str());
    return 0;
  }

  // mode game: countdown, then LEVELS levels played, then a wrong press.
  int levels = argc > 3 ? std::atoi(argv[3]) : 5;
  int waitMs = argc > 4 ? std::atoi(argv[4]) : 5000;
  {
    usleep(400000);  // inside the 1000 ms of "ACHTUNG" and the 620 ms after
    Cpu a = ReadCpu(g_pid);
    double t0 = Now();
    usleep(1400000);
    Cpu b = ReadCpu(g_pid);
    Out("countdown_cpu_pct", CpuPercent(b.ms - a.ms, Now() - t0));
  }
  std::vector<int> seq;
  double firstLit = 0;
  for (int level = 1; level <= levels; ++level) {
    seq = WatchPlayback(level, 225, 120, level == 1 ? &firstLit : nullptr);
    if (level == 1) Out("first_lit_late_ms", firstLit - clicked - 1953);  // input latency included
    Until([](const Sample& s) { return s.lit < 0 && s.board == kBright; });
    if (level == 2) {
      usleep(300000);  // past the start of the turn's own work
      Cpu a = ReadCpu(g_pid);
      double t0 = Now();
      usleep(static_cast<useconds_t>(waitMs) * 1000);
      Cpu b = ReadCpu(g_pid);
      double wall = Now() - t0;
      Out("turn_cpu_pct", CpuPercent(b.ms - a.ms, wall));
      Out("turn_wakeups_per_s", (b.switches - a.switches) * 1000.0 / wall);
    }
    if (level < levels) Press(seq);
  }
  Out("playback_cpu_pct", CpuPercent(g_cpuPlayMs, g_playMs));
  Out("playback_cpu_main_pct", CpuPercent(g_cpuPlayMainMs, g_playMs));
  Out("playback_cpu_others_pct", CpuPercent(g_cpuPlayMs - g_cpuPlayMainMs, g_playMs));
  Out("playback_cpu_disk_write_pct", CpuPercent(g_cpuPlayWriteMs, g_playMs));
  if (g_server) Out("playback_server_cpu_pct", CpuPercent(g_serverPlayMs, g_playMs));
  Out("steps", g_lateness.v.size());
  Out("step_late_median_ms", g_lateness.Quantile(0.5));
  Out("step_late_p90_ms", g_lateness.Quantile(0.9));
  Out("step_late_max_ms", g_lateness.Quantile(1.0));
  if (!g_onset.v.empty()) {
    Out("tone_onset_median_ms", g_onset.Quantile(0.5));
    Out("tone_onset_p90_ms", g_onset.Quantile(0.9));
    Out("tone_onset_max_ms", g_onset.Quantile(1.0));
  }
  // A tone heard more than 100 ms after its field lit does not count above.
  Out("tones_not_heard", g_tonesLit - static_cast<int>(g_onset.v.size()));

  // A wrong press: the first field due is not pressed, another is.
  int wrong = (seq[0] + 1) % 4;
  Click(g_fields[wrong].px, g_fields[wrong].py);
  // The board flashes three times (125 ms bright, 125 ms dark), then
  // "LEIDER" and "FALSCH" stand for 2400 ms until the best list covers it.
  // The due field lights with the first bright phase (the board is
  // bright already), then dark and bright take turns every 125 ms.
  Stats flash;
  const int due = seq[0];
  Sample first = Until([&](const Sample& s) { return s.lit == due; }, 3000);
  BoardState want = kDark;
  double t = first.t;
  for (int i = 0; i < 5; ++i) {
    Sample ph = Until([&](const Sample& s) { return s.board == want; }, 3000);
    flash.Add(ph.t - t - 125);
    t = ph.t;
    want = want == kDark ? kBright : kDark;
  }
  Sample panel = Until([](const Sample& s) { return s.board == kOther; }, 6000);
  Out("flash_late_median_ms", flash.Quantile(0.5));
  Out("flash_late_max_ms", flash.Quantile(1.0));
  Out("failure_display_late_ms", panel.t - first.t - (750 + 2400));
  Out("failure_hold_late_ms", panel.t - t - (125 + 2400));  // the last dark phase and "LEIDER"
  usleep(500000);
  CloseAndTime("close_list_ms");
  return 0;
}
