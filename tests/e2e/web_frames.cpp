// The desktop's frames that the web page must show pixel for pixel, made
// by the headless backend from a fresh settings file, as PPM pictures:
//   e2e_web_frames FOLDER
// writes idle.ppm (as the program starts), options.ppm (the options
// button clicked), list.ppm (the list button clicked) and lit-N.ppm
// (N = 0..3: the first frame of a game's playback that lights field N),
// and names.ppm (the list button clicked, the file holding kNames).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "settings/SharedFolder.h"
#include "tests/e2e/Ppm.h"

namespace {

std::string g_folder;

// Names beyond Latin-1 on the best list, as the page's test stores them too.
const char kNames[] = "[Beste]\nb1=001 \u00dftra\u00dfe\nb2=000 \u0141ukasz\u0159\u011f\u0418\u0432\u0430\u043d\n";

HeadlessBackend& Start(std::uint64_t seed) {
  auto backend = std::make_unique<HeadlessBackend>();
  backend->SetSeed(seed);
  HeadlessBackend& h = *backend;
  InitPlatform(std::move(backend));
  Application->SetTitle("QuorlX");
  Application->CreateForm(Unit1::FormQuorl);
  Application->ProcessMessages();
  return h;
}

bool Write(const std::string& name) {
  Application->ProcessMessages();
  return WritePpm((g_folder + "/" + name + ".ppm").c_str(), Application->Frame(), Unit1::FormQuorl->Width(),
                  Unit1::FormQuorl->Height());
}

// Runs `scene` in a process of its own, so that every window starts as
// the program's does, with none of the game's state of the one before.
template <typename F>
bool Fresh(F scene) {
  const pid_t pid = fork();
  if (pid == 0) {
    const bool ok = scene();
    ShutdownPlatform();
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One window from a fresh start: `act` scripts the clicks, the frame is written.
bool Frame(const std::string& name, void (*act)(HeadlessBackend&)) {
  return Fresh([&] {
    HeadlessBackend& h = Start(1);
    act(h);
    h.RunScript();
    return Write(name);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  // Absolute: the game takes XDG_DATA_HOME only when it is, so a folder
  // named relative to here would leave the names frame without its file.
  g_folder = std::filesystem::absolute(argv[1]).string();
  // A settings file of its own: a fresh one in a folder of the output, no
  // shared folder.
  const std::string data = g_folder + "/data";
  mkdir(data.c_str(), 0700);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  Unit1::SetSharedFolderForTests(g_folder + "/no-shared-folder");
  RegisterEmbeddedResources();

  bool ok = Frame("idle", [](HeadlessBackend&) {}) && Frame("options", [](HeadlessBackend& h) { h.Click(358, 36); }) &&
            Frame("list", [](HeadlessBackend& h) { h.Click(393, 36); });

  // The lit fields: games of other seeds until each field was the first
  // to light. A game's first frame shows every field in its unlit game
  // colour; a field is lit in the first frame after it whose colour at the
  // field's middle differs from that.
  const std::vector<TPoint> middles = {{125, 135}, {245, 135}, {125, 265}, {245, 265}};
  auto middle = [&](const HeadlessBackend& h, std::size_t i) {
    return h.LastFrame()[static_cast<std::size_t>(middles[i].Y) * h.FrameWidth() + middles[i].X];
  };
  auto path = [&](std::size_t i) { return g_folder + "/lit-" + std::to_string(i) + ".ppm"; };
  auto missing = [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < middles.size(); ++i) n += access(path(i).c_str(), F_OK) != 0;
    return n;
  };
  for (std::uint64_t seed = 1; ok && missing() > 0 && seed < 200; ++seed) {
    ok = Fresh([&] {
      HeadlessBackend& h = Start(seed);
      std::vector<std::uint32_t> idle, base;
      for (std::size_t i = 0; i < middles.size(); ++i) idle.push_back(middle(h, i));
      bool done = false, written = true;
      h.OnPresent([&] {
        if (done) return;
        for (std::size_t i = 0; i < middles.size(); ++i) {
          if (base.empty()) {
            if (middle(h, i) == idle[i]) continue;
            for (std::size_t k = 0; k < middles.size(); ++k) base.push_back(middle(h, k));
            return;
          }
          if (middle(h, i) == base[i]) continue;
          done = true;
          if (access(path(i).c_str(), F_OK) != 0)
            written = WritePpm(path(i).c_str(), h.LastFrame(), h.FrameWidth(), h.FrameHeight());
          return;
        }
      });
      h.Click(306, 36);
      h.RunScript();
      h.OnPresent(nullptr);
      return written;
    });
  }
  const std::string file = data + "/quorlx/QuorlX.mrk";
  mkdir((data + "/quorlx").c_str(), 0700);
  std::ofstream(file, std::ios::binary) << kNames;
  ok = ok && Frame("names", [](HeadlessBackend& h) { h.Click(393, 36); });
  unlink(file.c_str());
  return ok && missing() == 0 ? 0 : 1;
}
