/* Preloaded into the game by scripts/bench.sh: the file named by
   SDL_DISKAUDIOFILE is written without stdio's buffer, so each buffer of
   sound reaches the file the moment SDL's disk driver hands it out and an
   outside reader can time it. When QUORLX_BENCH_WRITE_CPU names a file,
   the CPU time the game's threads spend in those writes (ms, a double at
   its start) is kept there: the disk driver's own share of the sound's
   cost, which a real device does not have. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static FILE* g_disk;
static volatile double* g_write_ms;

static FILE* Unbuffered(FILE* f, const char* path) {
  const char* disk = getenv("SDL_DISKAUDIOFILE");
  if (f && disk && strcmp(path, disk) == 0) {
    setvbuf(f, NULL, _IONBF, 0);
    g_disk = f;
    const char* count = getenv("QUORLX_BENCH_WRITE_CPU");
    int fd = count ? open(count, O_RDWR | O_CREAT, 0600) : -1;
    if (fd >= 0 && ftruncate(fd, sizeof(double)) == 0) {
      void* p = mmap(NULL, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (p != MAP_FAILED) g_write_ms = (volatile double*)p;
    }
    if (fd >= 0) close(fd);
  }
  return f;
}

static double ThreadCpuMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

size_t fwrite(const void* data, size_t size, size_t n, FILE* f) {
  static size_t (*real)(const void*, size_t, size_t, FILE*);
  if (!real) real = (size_t(*)(const void*, size_t, size_t, FILE*))dlsym(RTLD_NEXT, "fwrite");
  if (f != g_disk || !g_write_ms) return real(data, size, n, f);
  const double t0 = ThreadCpuMs();
  const size_t r = real(data, size, n, f);
  *g_write_ms += ThreadCpuMs() - t0;
  return r;
}

FILE* fopen(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*);
  if (!real) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
  return Unbuffered(real(path, mode), path);
}

FILE* fopen64(const char* path, const char* mode) {
  static FILE* (*real)(const char*, const char*);
  if (!real) real = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
  return Unbuffered(real(path, mode), path);
}
