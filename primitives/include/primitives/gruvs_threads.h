// Worker threads of the Gruvs developments. Each is a joinable wxThread that
// runs one computation on buffers its creator owns and stores the result
// byte (1 success, 0 failure) in a slot the creator owns.
//
// Protocol: construct, fill the fields, Create() (default stack) and Run()
// (a result other than wxTHREAD_NO_ERROR of either is a failure), then
// Wait(wxTHREAD_WAIT_BLOCK) and delete the object. The creator touches none
// of the buffers, nor the result slot, before Wait has returned. Workers show
// nothing; the creator reports a 0.
//
// oneway_thr runs bytadd (use_add 1) or bytmult (use_add 0); badd_thr and
// bmul_thr run bytadd and bytmult; kdev_thr runs k_develop_f4 on `buffer`
// with no memblo. The library's own developments no longer start these per
// call (they run inline or on primitives/work_pool.h); the classes stay for
// callers that want a thread of their own.
#pragma once

#include <cstdint>
#include <wx/thread.h>

// The arguments of one byte-mixer run (bytadd / bytmult) and its result slot.
struct mixer_job {
  std::uint32_t len = 0;
  std::uint8_t* src = nullptr;
  std::uint8_t* dst = nullptr;
  std::uint32_t rounds = 0;
  std::uint32_t parameter = 0;
  std::int8_t factor = 0;
  std::uint8_t* result = nullptr;
};

class oneway_thr : public wxThread, public mixer_job {
public:
  oneway_thr() : wxThread(wxTHREAD_JOINABLE) {}
  ~oneway_thr() override = default;

  std::uint8_t use_add = 0;

protected:
  ExitCode Entry() override;
};

class badd_thr : public wxThread, public mixer_job {
public:
  badd_thr() : wxThread(wxTHREAD_JOINABLE) {}
  ~badd_thr() override = default;

protected:
  ExitCode Entry() override;
};

class bmul_thr : public wxThread, public mixer_job {
public:
  bmul_thr() : wxThread(wxTHREAD_JOINABLE) {}
  ~bmul_thr() override = default;

protected:
  ExitCode Entry() override;
};

class kdev_thr : public wxThread {
public:
  kdev_thr() : wxThread(wxTHREAD_JOINABLE) {}
  ~kdev_thr() override = default;

  std::uint32_t length = 0;
  std::uint8_t* buffer = nullptr;
  std::uint32_t keylen = 0;
  const std::uint8_t* key = nullptr;
  std::uint32_t extralen = 0;
  const std::uint8_t* extra = nullptr;
  std::uint32_t rounds = 0;
  std::uint32_t algo = 0;
  std::uint8_t* result = nullptr;

protected:
  ExitCode Entry() override;
};
