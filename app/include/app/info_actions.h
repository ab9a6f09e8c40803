// The three information entries of the main menu, apart from their boxes:
// the default domain's parameters, the domain check's verdict and the About
// text. None of them runs the guard, touches a file or changes the domain.
#pragma once

#include <functional>

#include <wx/string.h>

#include "ecc/ellpoint.h"

// Captions of the toolkit message boxes the entries show.
inline constexpr const char* view_domain_caption = "The current default Domain Parameters are :";
inline constexpr const char* about_caption = "Welcome to...";

// Seven lines, each ended by "\n": name, a, b, p, q, x and y of G in
// hexadecimal, top byte first, two digits per byte.
wxString domain_view_text(ell_domain& d);

// The toolkit's build information: its version string; format 1 adds
// "-Linux" and "-Unicode build".
wxString wxbuildinfo(int format);
// wxbuildinfo(1) followed by the About lines.
wxString about_text();

// The domain check: the soundness tests, then (when they pass) the MOV
// test; both report their own findings. The verdict is shown here:
// "Domain is not even sound!" (10 s), "Domain passed all Tests" or
// "Domain seems sound\nbut failed crypto-strength test" (in the News box).
inline constexpr int unsound_seconds = 10;
void check_domain_verdict(const std::function<bool()>& check_domain,
                          const std::function<bool()>& mov_test);
