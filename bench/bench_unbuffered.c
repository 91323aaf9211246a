/* Preloaded into the game by scripts/bench.sh: the file named by
   SDL_DISKAUDIOFILE is written without stdio's buffer, so each buffer of
   sound reaches the file the moment SDL's disk driver hands it out and an
   outside reader can time it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static FILE* Unbuffered(FILE* f, const char* path) {
  const char* disk = getenv("SDL_DISKAUDIOFILE");
  if (f && disk && strcmp(path, disk) == 0) setvbuf(f, NULL, _IONBF, 0);
  return f;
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
