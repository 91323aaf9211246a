// Turns the files under resources/ into a C++ table of named resources.
// The type is the first folder below resources/, the name the file name
// without its extension; both are stored in upper case.
//
//   quorlx_embed RESOURCE_ROOT OUTPUT.cpp FILE...
//
// With --fonts it turns font files into the table of faces the font engine
// opens from memory, each named by its file name:
//
//   quorlx_embed --fonts OUTPUT.cpp FILE...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

static std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

static bool WriteAtomically(const std::string& path, const std::string& text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    o << text;
    if (!o) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

static bool AppendArray(std::string& out, const std::string& symbol, const std::string& path, std::size_t* size) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  // Every file's bytes go into one section of their own, so that the
  // program can give back their pages once it has decoded what it needs.
  out += "__attribute__((section(\"quorlx_embedded\"))) const unsigned char " + symbol + "[] = {";
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (k % 24 == 0) out += "\n";
    out += std::to_string(bytes[k]);
    out += ',';
  }
  if (bytes.empty()) out += "0";
  out += "};\n";
  *size = bytes.size();
  return true;
}

static int WriteFonts(const std::string& output, const std::vector<std::string>& files) {
  std::string out = "// Generated from the font files of the build: do not edit.\n";
  out += "#include \"backends/sdl/TtfFonts.h\"\n\nnamespace {\n";
  std::string table = "}  // namespace\n\nconst EmbeddedFont kEmbeddedFonts[] = {\n";
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::size_t size = 0;
    std::string symbol = "f" + std::to_string(i);
    if (!AppendArray(out, symbol, files[i], &size)) return 1;
    std::string file = files[i].substr(files[i].find_last_of('/') + 1);
    table += "  {\"" + file + "\", " + symbol + ", " + std::to_string(size) + "},\n";
  }
  out += table + "};\nconst std::size_t kEmbeddedFontCount = " + std::to_string(files.size()) + ";\n";
  return WriteAtomically(output, out) ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--fonts")
    return WriteFonts(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RESOURCE_ROOT OUTPUT.cpp FILE...\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  if (!root.empty() && root.back() != '/') root += '/';
  std::vector<std::string> files(argv + 3, argv + argc);
  std::sort(files.begin(), files.end());

  std::string out;
  out += "// Generated from resources/: do not edit.\n";
  out += "#include \"toolkit/Resources.h\"\n\nnamespace {\n";
  struct Entry {
    std::string type, name;
    std::size_t size;
  };
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    if (path.compare(0, root.size(), root) != 0) continue;
    std::string rel = path.substr(root.size());
    auto slash = rel.find('/');
    if (slash == std::string::npos) continue;  // files directly under resources/ are notes
    std::string type = Upper(rel.substr(0, slash));
    std::string file = rel.substr(rel.find_last_of('/') + 1);
    std::string name = Upper(file.substr(0, file.find('.')));
    std::size_t size = 0;
    if (!AppendArray(out, "r" + std::to_string(entries.size()), path, &size)) return 1;
    entries.push_back({type, name, size});
  }
  out += "const ResourceEntry table[] = {\n";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out += "  {\"" + entries[i].type + "\", \"" + entries[i].name + "\", r" + std::to_string(i) + ", " +
           std::to_string(entries[i].size) + "},\n";
  }
  if (entries.empty()) out += "  {\"\", \"\", nullptr, 0},\n";
  out += "};\n}  // namespace\n\n";
  out += "void RegisterEmbeddedResources() {\n";
  out += "  SetResourceTable(table, " + std::to_string(entries.size()) + ");\n}\n";

  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary);
    o << out;
    if (!o) return 1;
  }
  return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}
