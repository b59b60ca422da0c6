// Writes the demo databases of the local sector applications into a folder,
// at the names the bridge looks for beside its program:
//   make-local-demo <folder>
// Each file is created from <module>.sql and filled from <module>_demo.sql.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool create(const fs::path& target, const std::string& module) {
  const fs::path schemas(BRIDGE_LOCAL_SCHEMA_DIR);
  fs::create_directories(target.parent_path());
  fs::remove(target);
  sqlite3* db = nullptr;
  char* error = nullptr;
  const std::string sql =
      read(schemas / (module + ".sql")) + read(schemas / (module + "_demo.sql"));
  const bool ok = sqlite3_open(target.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
  if (!ok) std::fprintf(stderr, "%s: %s\n", target.c_str(), error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-local-demo <dossier>\n");
    return 2;
  }
  const fs::path out(argv[1]);
  const bool ok = create(out / "fne_data.db", "fne") &&
                  create(out / "modules" / "transit" / "transit.db", "transit") &&
                  create(out / "data" / "camions.db", "camions") &&
                  create(out / "modules" / "gmao" / "gmao.db", "gmao") &&
                  create(out / "data" / "tva_comptes.db", "tva");
  return ok ? 0 : 1;
}
