// The machine as the start-up sees it: files and folders, the environment.
// The program uses the real ones; tests substitute their own.
#pragma once

#include <optional>

#include <wx/string.h>

class file_system {
public:
  virtual ~file_system() = default;
  virtual bool file_exists(const wxString& path) = 0;
  virtual bool dir_exists(const wxString& path) = 0;
  // Creates the folder and every missing folder above it, each with `mode`
  // (the umask does not narrow or widen it); true when it exists afterwards.
  virtual bool make_dirs(const wxString& path, int mode) = 0;
};

class environment {
public:
  virtual ~environment() = default;
  // The variable's value, or nothing when it is not set.
  virtual std::optional<wxString> get(const wxString& name) = 0;
};

class real_file_system : public file_system {
public:
  bool file_exists(const wxString& path) override;
  bool dir_exists(const wxString& path) override;
  bool make_dirs(const wxString& path, int mode) override;
};

class real_environment : public environment {
public:
  std::optional<wxString> get(const wxString& name) override;
};
