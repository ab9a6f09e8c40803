// Placing a deciphered file under a name that may be taken, keeping the file
// that had it: the rule of the decipherments that name their output after a
// stored name (header streams, and the parts of compound cipher files).
//
// place_keeping_old(source, target)
//   source: a finished, closed file (as a rule a hidden temporary file in
//   the target's folder); target: the name it is to take. Both are paths in
//   the local file-name encoding.
//   - A folder at target, or at target + "_old" when that is needed:
//     "error, could not rename plain file" (or "error, could not rename the
//     file with orig name to *_old"), false.
//   - An existing target is first renamed to target + "_old", after the
//     notice "Attention, File with orig name already exists\nwill rename to
//     *_old and continue"; when target + "_old" exists too the user is asked
//     (ask_yes_no) whether to replace it, and "No" gives "Deciphering
//     aborted,\nno file was replaced." and false.
//   - source then takes target by a no-replace rename (never over a file
//     that appeared meanwhile); when that fails the old file is put back
//     and "error, could not rename plain file" is shown.
//   Result: true when source has the target's name. False after the
//   message, with every existing file as it was, except a target + "_old"
//   the user agreed to replace; source is then still where it was (the
//   caller removes it).
#pragma once

#include <string>

bool place_keeping_old(const std::string& source, const std::string& target);

// place_pair_keeping_old(source1, target1, source2, target2)
//   The same rule for two files that belong together (the signature and
//   the document of a compound): both targets are checked and every
//   question is asked before anything is renamed, so a refusal or a "No"
//   leaves every file as it was. When the second placement fails the first
//   is undone (its source back, its target's file back from "_old"). True
//   when both sources have their targets' names.
bool place_pair_keeping_old(const std::string& source1, const std::string& target1,
                            const std::string& source2, const std::string& target2);
