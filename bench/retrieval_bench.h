#pragma once

#include <ostream>
#include <string>

// Measures the reading of module names (lpDMM::ReadModuleName through the real sound library,
// the loop of "Retrieve names") in files per second, beside a full libopenmpt load of the same
// files (openmpt::module from the file's bytes, no options) in the same run, warm cache, and
// checks the names it reads:
//  - against what the sound library's title logic gives on a full load of the same file (the
//    raw header title of .mod, .s3m and .xm, else libopenmpt's title mapped to code page 437;
//    cut to the 31 bytes of the module information; converted from code page 437), and
//  - against libopenmpt's own title of the full load, where the name is plain printable ASCII;
//  - the files that could not be loaded must be the same for both loads.
// Prints "retrieval_files_per_s: X", "full_load_files_per_s: Y",
// "retrieval_names_identical: yes|no", "retrieval_failed: N" and "full_load_failed: M".
//
// `folder` holds the modules (every regular file below it is taken); when it is empty the
// benchmark writes synthetic modules of its own and says so.
void RunRetrievalBench(std::ostream& out, const std::string& folder);
