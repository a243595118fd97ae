// gzip and gunzip into a new block of the caller's, for the seal containers
// and the GM/T 0031 seal files.  Neither reports a failure: the callers
// judge the output by its length and content.
#pragma once

#include <cstddef>
#include <vector>

#include "codecs/gzip.h"

// One gzip member of len bytes of data into out (exactly its bytes, *outLen
// its length); 0.  NULL data or a failed allocation gives empty output.
int GzipCompressToGlobal(const BYTE* data, int len, std::vector<BYTE>& out, int* outLen);

// Whatever the decompressor gives for len bytes of data (len 0: the first 4
// bytes of data hold the length and the gzip data follows them), at most
// maxOutput bytes, into out followed by one zero byte; *outLen is the
// output's length without it; 0.  Input without the gzip magic comes out as
// it is, and bytes after a member are copied after its output;
// *membersLen, when given, is the length of the members' output before
// such bytes.
int GzipDecompressToGlobal(const BYTE* data, int len, std::vector<BYTE>& out, int* outLen,
                           size_t maxOutput = CGzipDecompressor::kDefaultMaxOutput, int* membersLen = nullptr);
