// The Gruvs family in one include: mixers, compressors and develop
// functions, key development, worker threads, the Feistel network and the
// block table memblo.
#pragma once

#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/gruvs_mixers.h"
#include "primitives/gruvs_threads.h"
#include "primitives/memblo.h"
