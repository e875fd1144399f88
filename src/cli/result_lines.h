#pragma once

#include <string>

#include "cli/source_result.h"

namespace veq {

// The final line of a source, without its line break: "done: OUT (peak -0.4 dBFS)",
// "done: OUT (peak -0.4 dBFS; cover picture left out; 8K band left out at 16000Hz)",
// "skipped: OUT exists (use --overwrite)" or "failed: SOURCE: reason" (also for a source
// refused or interrupted).
std::string ResultLine(const SourceResult& result);

// The same as one JSON object on one line, without its line break:
//   {"source":"a.wav","output":"out/a.wav","status":"done","reason":null,"peak_dbfs":-0.4,
//    "clipped":false,"peak":"peak -0.4 dBFS","notes":[],"left_out":[],"sample_rate":44100,
//    "rendered_seconds":3.03,"source_seconds":3.03,"line":"done: out/a.wav (peak -0.4 dBFS)"}
// Text is UTF-8. A name that is not (a file name is any bytes but '/' and NUL) has each byte
// that breaks UTF-8 written as U+FFFD, and its exact bytes in hexadecimal beside it under the
// same key with "_hex" after it ("source_hex":"6eff2e776176").
std::string ResultJson(const SourceResult& result);

}  // namespace veq
