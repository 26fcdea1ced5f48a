// libpq.dll, loaded at run time: Debian has no libpq for this build, and
// PostgreSQL's Windows client ships the DLL. It is loaded by full path
// only: %KST90_LIBPQ% when set, else libpq.dll beside the program; the
// DLLs it needs are looked for in its own folder.
#include <windows.h>

#include <mutex>
#include <optional>
#include <string>

#include "receipts/pq_api.h"

namespace receipts {
namespace {

std::string Narrow(const std::wstring& wide) {
  // With -1 as the length, the input is read up to its NUL and the size returned counts that NUL;
  // 0 means the conversion failed, which gives an empty string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), size, nullptr, nullptr);
  // Drops the NUL the conversion wrote into the buffer; std::string keeps its own terminator past
  // size().
  text.resize(static_cast<std::size_t>(size - 1));
  return text;
}

std::wstring DllPath() {
  wchar_t named[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"KST90_LIBPQ", named, MAX_PATH);
  // 0 means the variable is unset or empty; a result of MAX_PATH or more is the size the buffer
  // would need, so nothing usable was copied and the program's folder is used instead.
  if (length > 0 && length < MAX_PATH) return named;
  wchar_t program[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, program, MAX_PATH);
  // A size of MAX_PATH means the path was cut short; the empty result makes Load report that the
  // folder is unknown.
  if (size == 0 || size >= MAX_PATH) return {};
  std::wstring path(program, size);
  // Keeps everything up to and including the last separator, so dir\prog.exe gives dir\libpq.dll;
  // with no separator, npos + 1 wraps to 0 and only the bare name is left.
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"libpq.dll";
}

// Stores one export in its table member. When the export is absent, its name is added to missing,
// separated by commas, so a single error message names every absent function.
template <typename Function>
bool Find(HMODULE library, const char* name, Function& function, std::string& missing) {
  const FARPROC address = GetProcAddress(library, name);
  if (address == nullptr) {
    missing += missing.empty() ? name : std::string(", ") + name;
    return false;
  }
  // Going through a plain function pointer type turns FARPROC into the member's own signature.
  function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
  return true;
}

// The outcome of one attempt; api holds usable pointers only when ok is true, and error says why
// otherwise.
struct Loaded {
  PqApi api{};
  std::string error;
  bool ok = false;
};

Loaded Load() {
  Loaded loaded;
  const std::wstring path = DllPath();
  if (path.empty()) {
    loaded.error = "the program's folder cannot be told, so libpq.dll cannot be found";
    return loaded;
  }
  // With a full path, this flag makes Windows look for libpq.dll's own dependencies in the DLL's
  // folder.
  HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (library == nullptr) {
    loaded.error = "PostgreSQL's client library cannot be loaded from " + Narrow(path) +
                   " (error " + std::to_string(GetLastError()) +
                   "): install PostgreSQL's Windows client and put libpq.dll and its DLLs "
                   "there, or name it in KST90_LIBPQ";
    return loaded;
  }
  std::string missing;
  PqApi& a = loaded.api;
  // Uses &= rather than &&, so every lookup runs even after one fails, and missing ends up naming
  // all the absent exports.
  bool found = Find(library, "PQconnectStartParams", a.connect_start_params, missing);
  found &= Find(library, "PQconnectPoll", a.connect_poll, missing);
  found &= Find(library, "PQstatus", a.status, missing);
  found &= Find(library, "PQerrorMessage", a.error_message, missing);
  found &= Find(library, "PQsocket", a.socket, missing);
  found &= Find(library, "PQsetnonblocking", a.set_nonblocking, missing);
  found &= Find(library, "PQsendQueryParams", a.send_query_params, missing);
  found &= Find(library, "PQflush", a.flush, missing);
  found &= Find(library, "PQconsumeInput", a.consume_input, missing);
  found &= Find(library, "PQisBusy", a.is_busy, missing);
  found &= Find(library, "PQgetResult", a.get_result, missing);
  found &= Find(library, "PQresultStatus", a.result_status, missing);
  found &= Find(library, "PQresultErrorMessage", a.result_error_message, missing);
  found &= Find(library, "PQresultErrorField", a.result_error_field, missing);
  found &= Find(library, "PQntuples", a.ntuples, missing);
  found &= Find(library, "PQnfields", a.nfields, missing);
  found &= Find(library, "PQgetvalue", a.get_value, missing);
  found &= Find(library, "PQgetisnull", a.get_is_null, missing);
  found &= Find(library, "PQclear", a.clear, missing);
  found &= Find(library, "PQfinish", a.finish, missing);
  if (!found) {
    // The library is released only here. After success it is never freed, because the table points
    // into it.
    FreeLibrary(library);
    loaded.error = Narrow(path) + " is not PostgreSQL's client library: it lacks " + missing;
    return loaded;
  }
  loaded.ok = true;
  return loaded;
}

}  // namespace

const PqApi* LoadPqApi(std::string& error) {
  // Loaded once it is found, for the program's life; the DLL stays loaded.
  // One not found is looked for again at the next call.
  static std::mutex loading;
  static std::optional<Loaded> found;
  // The mutex makes threads take turns, so two first calls cannot load the DLL and fill found at
  // the same time.
  const std::lock_guard lock(loading);
  // A table loaded earlier is returned as it is, and error is left untouched.
  if (found) return &found->api;
  Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  // Only a success is stored, so a failure leaves found empty and the next call tries again.
  found = std::move(loaded);
  return &found->api;
}

}  // namespace receipts
