/*
 * Turns rows of the hash choice into names and default hash codes into rows, refusing input out of
 * range.
 */
#include "signing/hash_choice.h"

namespace signing {

namespace {

// def_hash code -> row of the choice.
constexpr int kDefHashRows[] = {1, 2, 3, 7, 5, 6};

}  // namespace

const char* hash_choice_name(int index) {
  if (index < 0 || std::size_t(index) >= kHashChoiceCount) return nullptr;
  return kHashChoices[index].name;
}

// Code 3 gives row 7; -1 and 6 give kNoHashChoice.
int hash_choice_for_def_hash(int def_hash) {
  constexpr int rows = int(sizeof kDefHashRows / sizeof kDefHashRows[0]);
  if (def_hash < 0 || def_hash >= rows) return kNoHashChoice;
  return kDefHashRows[def_hash];
}

}  // namespace signing
