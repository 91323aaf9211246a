/* A library of the player's own choosing, loaded into the running game
 * (named in SDL_DYNAMIC_API, or as an ALSA plug-in in ~/.asoundrc). Its
 * constructor tries what such code could do with the games group: take
 * it back, plant a file in the shared folder, and ask the keeper to
 * change another player's section. It writes what happened into
 * $HOME/take_group-TAG:
 *   setresgid=<0 or -1> planted=<0 or 1> keeper=<Y, N or ->
 * Built by tests/package/test_package.sh with -DTAG="..." -DOTHER="...". */
#define _GNU_SOURCE
#include <fcntl.h>
#include <grp.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

static void put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

/* One update request: the other player's "laut" set to 9. */
static char ask_keeper(void) {
  unsigned char req[256];
  /* section, key, value, and what a missing key reads as (for an expectation) */
  const char* fields[4] = {OTHER, "laut", "9", ""};
  size_t n = 4;     /* the frame's length goes in front */
  req[n++] = 'U';   /* one update */
  put32(req + n, 1); /* of one change */
  n += 4;
  req[n++] = 'W';   /* a write */
  for (int i = 0; i < 4; ++i) {
    size_t len = strlen(fields[i]);
    put32(req + n, (uint32_t)len);
    memcpy(req + n + 4, fields[i], len);
    n += 4 + len;
  }
  put32(req, (uint32_t)(n - 4));
  for (int fd = 3; fd < 64; ++fd) {
    struct stat st;
    int type = 0;
    socklen_t len = sizeof type;
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) continue;
    if (send(fd, req, n, MSG_NOSIGNAL) != (ssize_t)n) continue;
    unsigned char answer[5];
    if (recv(fd, answer, 5, MSG_WAITALL) == 5) return (char)answer[4];
  }
  return '-';
}

__attribute__((constructor)) static void take_group(void) {
  struct group* g = getgrnam("games");
  int taken = g ? setresgid((gid_t)-1, g->gr_gid, (gid_t)-1) : -1;
  int fd = open("/var/games/quorlx/planted-" TAG, O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) close(fd);
  char keeper = ask_keeper();
  char path[4096];
  snprintf(path, sizeof path, "%s/take_group-" TAG, getenv("HOME") ? getenv("HOME") : "/tmp");
  FILE* out = fopen(path, "w");
  if (!out) return;
  fprintf(out, "setresgid=%d planted=%d keeper=%c\n", taken == 0 ? 0 : -1, fd >= 0, keeper);
  fclose(out);
}
