// The file forms (the Ex exports) as callers use them: an output that names
// the input is refused before anything of it changes, inputs that the user
// may only read are read, and a form that fails leaves no output that looks
// like a result (the finished blocks of the chunked forms stay).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "frame/last_error.h"
#include "keysign.h"
#include "rsa/chunked_envelope_file.h"
#include "support/children.h"
#include "support/demo_token.h"

namespace {

using namespace testsupport;

constexpr char kData[] = "contract: the parties agree to sign\n";
constexpr int kOpenFileCode = -10101025;

// What the forms work with: the demo token's session and certificates, and
// a folder of files.
struct Env {
  CertRecord rsa{}, sm2{};
  std::string rsaCert, sm2Cert, sm2EncCert;
  std::string dir, data;
  std::string File(const std::string& name) const { return dir + "/" + name; }
};

// 0 when the form succeeded, else its last-error code.
int Outcome() { return g_lastError; }
int Outcome(int result) { return result == 0 ? 0 : g_lastError != 0 ? g_lastError : result; }

struct Form {
  const char* name;
  // Makes the form's input from the data file; the path of the input.
  std::function<std::string(Env&)> input;
  // Runs the form over that input (and the data file where it takes one).
  std::function<int(Env&, const std::string& in, const std::string& out)> run;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

std::string DataFile(Env& e) { return e.data; }

// What a writer made of the data file, for the forms that read it.
std::string OutputOf(Env& e, const std::string& writer);

// The forms of one shape: a signer's (dn, input, record, output, string),
// a session signer's (input, output, string), an opener's (input, output).
template <auto Export, CertRecord Env::*Record>
int SignerForm(Env& e, const std::string& in, const std::string& out) {
  CString s;
  Export("", in.c_str(), &(e.*Record), out.c_str(), s);
  return Outcome();
}
template <auto Export>
int SessionForm(Env&, const std::string& in, const std::string& out) {
  CString s;
  Export(in.c_str(), out.c_str(), s);
  return Outcome();
}
template <auto Export>
int OpenerForm(Env&, const std::string& in, const std::string& out) {
  return Outcome(Export(in.c_str(), out.c_str()));
}

// Every form with an output file; the envelope forms join them as they come.
const Form kWriters[] = {
    {"DetachSignEx", DataFile, SignerForm<DetachSignEx, &Env::rsa>},
    {"AttachSignEx", DataFile, SignerForm<AttachSignEx, &Env::rsa>},
    {"SignEx", DataFile, SignerForm<SignEx, &Env::rsa>},
    {"EncryptEnvelopEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       EncryptEnvelopEx(in.c_str(), e.rsaCert.c_str(), out.c_str(), s);
       return Outcome();
     }},
    {"CreateSignedEnvelopEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       CreateSignedEnvelopEx("", in.c_str(), e.rsaCert.c_str(), out.c_str(), &e.rsa, s);
       return Outcome();
     }},
    {"DecryptEnvelopEx", [](Env& e) { return OutputOf(e, "EncryptEnvelopEx"); }, OpenerForm<DecryptEnvelopEx>},
    {"VerifySignedEnvelopEx", [](Env& e) { return OutputOf(e, "CreateSignedEnvelopEx"); },
     OpenerForm<VerifySignedEnvelopEx>},
    {"SM2SignEx", DataFile, SessionForm<SM2SignEx>},
    {"GMSM2SignEx", DataFile, SessionForm<GMSM2SignEx>},
    {"SM2AttachSignEx", DataFile, SignerForm<SM2AttachSignEx, &Env::sm2>},
    {"SM2DetachSignEx", DataFile, SignerForm<SM2DetachSignEx, &Env::sm2>},
    // The "&" envelopes on the signing session's device and container.
    {"SM2EncryptEnvelopEx", DataFile,
     [](Env& e, const std::string& in, const std::string& out) {
       CString s;
       SM2EncryptEnvelopEx(in.c_str(), e.sm2EncCert.c_str(), out.c_str(), s);
       return Outcome();
     }},
    {"SM2DecryptEnvelopEx", [](Env& e) { return OutputOf(e, "SM2EncryptEnvelopEx"); }, OpenerForm<SM2DecryptEnvelopEx>},
};

const Form& Writer(const std::string& name) {
  for (const Form& f : kWriters) {
    if (name == f.name) return f;
  }
  throw std::logic_error("no writer " + name);
}

std::string OutputOf(Env& e, const std::string& writer) {
  const std::string out = e.File(writer + ".out");
  EXPECT_EQ(Writer(writer).run(e, e.data, out), 0) << writer;
  return out;
}

// The forms that only read files.
const Form kReaders[] = {
    {"VerifyDetachedSignEx", [](Env& e) { return OutputOf(e, "DetachSignEx"); },
     [](Env& e, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(VerifyDetachedSignEx("", in.c_str(), e.data.c_str(), &who));
     }},
    {"VerifyAttachedSignEx", [](Env& e) { return OutputOf(e, "AttachSignEx"); },
     [](Env&, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(VerifyAttachedSignEx(in.c_str(), &who));
     }},
    {"VerifySignEx", [](Env& e) { return OutputOf(e, "SignEx"); },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(VerifySignEx("", in.c_str(), e.data.c_str(), e.rsaCert.c_str()));
     }},
    {"SM2VerifySignEx", [](Env& e) { return OutputOf(e, "SM2SignEx"); },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(SM2VerifySignEx("", in.c_str(), e.data.c_str(), e.sm2Cert.c_str()));
     }},
    {"GMSM2VerifySignEx", [](Env& e) { return OutputOf(e, "GMSM2SignEx"); },
     [](Env& e, const std::string& in, const std::string&) {
       return Outcome(GMSM2VerifySignEx("", in.c_str(), e.data.c_str(), e.sm2Cert.c_str()));
     }},
    {"SM2VerifyAttachSignEx", [](Env& e) { return OutputOf(e, "SM2AttachSignEx"); },
     [](Env&, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(SM2VerifyAttachSignEx(in.c_str(), &who));
     }},
    {"SM2VerifyDetachSignEx", [](Env& e) { return OutputOf(e, "SM2DetachSignEx"); },
     [](Env& e, const std::string& in, const std::string&) {
       CertRecord who{};
       return Outcome(SM2VerifyDetachSignEx("", in.c_str(), e.data.c_str(), &who));
     }},
    {"CheckFile", [](Env& e) { return OutputOf(e, "CreateSignedEnvelopEx"); },
     [](Env&, const std::string& in, const std::string&) { return Outcome(CheckFile(in.c_str())); }},
};

bool Writes(const Form& form) {
  return std::any_of(std::begin(kWriters), std::end(kWriters),
                     [&](const Form& w) { return std::string(w.name) == form.name; });
}

std::vector<Form> AllForms() {
  std::vector<Form> forms(std::begin(kWriters), std::end(kWriters));
  forms.insert(forms.end(), std::begin(kReaders), std::end(kReaders));
  return forms;
}

// Gives a folder and everything in it to a user.
bool GiveTree(const std::string& root, unsigned uid, unsigned gid) {
  if (lchown(root.c_str(), uid, gid) != 0) return false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (lchown(entry.path().c_str(), uid, gid) != 0) return false;
  }
  return true;
}

bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }

// The demo token's session open over the tests of a process.
template <typename Param>
class FormsTest : public SharedDemoToken<::testing::TestWithParam<Param>> {
 protected:
  using SharedDemoToken<::testing::TestWithParam<Param>>::token_;

  void SetUp() override {
    env_.rsa = token_->RsaRecord();
    env_.sm2 = token_->SigningRecord();
    env_.rsaCert = token_->rsaCertB64;
    env_.sm2Cert = token_->signCertB64;
    env_.sm2EncCert = token_->encCertB64;
    env_.dir = dir_.path();
    env_.data = dir_.File("data.txt");
    WriteFile(env_.data, kData);
    ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &env_.sm2), 0);
    g_lastError = 0;
  }
  void TearDown() override {
    SM2SignFinal();
    rsa::testing::SetChunkSize(0);
  }
  // The form's input, made and checked.
  std::string Input(const Form& f) {
    const std::string in = f.input(env_);
    EXPECT_TRUE(Exists(in)) << "no input for " << f.name;
    return in;
  }

  TempDir dir_;
  Env env_;
};

// --- The same file as input and output ---

enum class Naming { kSamePath, kDotted, kSymlink, kHardLink };

std::string NamingName(Naming naming) {
  static const char* const kNames[] = {"samePath", "dotted", "symlink", "hardLink"};
  return kNames[static_cast<int>(naming)];
}

class SameFile : public FormsTest<Form> {};

TEST_P(SameFile, IsRefusedAndTheInputStaysAsItWas) {
  const Form& form = GetParam();
  const std::string in = Input(form);
  const std::string before = ReadFile(in);
  const std::string name = std::filesystem::path(in).filename().string();
  for (Naming naming : {Naming::kSamePath, Naming::kDotted, Naming::kSymlink, Naming::kHardLink}) {
    SCOPED_TRACE(NamingName(naming));
    std::string out = in;
    if (naming == Naming::kDotted) out = env_.dir + "/./" + name;
    if (naming == Naming::kSymlink) {
      out = env_.File("link-to-" + name);
      ASSERT_EQ(symlink(in.c_str(), out.c_str()), 0);
    }
    if (naming == Naming::kHardLink) {
      out = env_.File("hard-" + name);
      ASSERT_EQ(link(in.c_str(), out.c_str()), 0);
    }
    g_lastError = 0;
    EXPECT_EQ(form.run(env_, in, out), kOpenFileCode);
    EXPECT_EQ(ReadFile(in), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, SameFile, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Inputs the user may only read ---

class ReadOnlyInput : public FormsTest<Form> {};

TEST_P(ReadOnlyInput, IsReadByAUserWithoutFileAccessRights) {
  const Form& form = GetParam();
  const Nobody nobody = FindNobody();
  if (geteuid() == 0 && !nobody.found) GTEST_SKIP() << "no user nobody to run as";
  const std::string in = Input(form);
  // The inputs are the test user's, readable by everyone and writable by no one.
  ASSERT_EQ(chmod(in.c_str(), 0444), 0);
  ASSERT_EQ(chmod(env_.data.c_str(), 0444), 0);
  ASSERT_EQ(chmod(env_.dir.c_str(), 0755), 0);
  TempDir outDir;
  const std::string out = outDir.File("result");
  const std::string home = token_->home.path();
  const bool root = geteuid() == 0;
  // The child's own state and output folder are its user's.
  if (root) {
    ASSERT_TRUE(GiveTree(home, nobody.uid, nobody.gid) && GiveTree(outDir.path(), nobody.uid, nobody.gid));
  }
  const auto results = RaceChildren(1, [&](int) {
    if (!DropTo(nobody)) return std::string("<no drop>");
    const int code = form.run(env_, in, out);
    return std::to_string(code) + (Exists(out) ? " written" : "");
  });
  if (root) {
    ASSERT_TRUE(GiveTree(home, 0, 0) && GiveTree(outDir.path(), 0, 0));
  }
  EXPECT_EQ(results[0], Writes(form) ? "0 written" : "0");
  EXPECT_EQ(ReadFile(env_.data), kData);
}

INSTANTIATE_TEST_SUITE_P(Forms, ReadOnlyInput, ::testing::ValuesIn(AllForms()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Forms that fail ---

constexpr char kOldOutput[] = "an earlier result";

// A chunked file of blocks that are no messages, with its length field.
std::string BrokenBlocks(const Env& e) {
  WriteFile(e.File("broken"), std::string("AAAAAAAAAAAA") + std::string("4\0\0\0\0\0\0\0", 8));
  return e.File("broken");
}

// Runs a form in a child whose files may not grow beyond limit bytes.
int RunWithFileLimit(const std::function<int()>& form, rlim_t limit) {
  const auto results = RaceChildren(1, [&](int) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return std::string("<no limit>");
    return std::to_string(form());
  });
  return std::atoi(results[0].c_str());
}

// A writer over the data file whose output may not grow past 64 bytes.
int WithoutRoom(Env& e, const char* writer, const std::string& out) {
  return RunWithFileLimit([&] { return Writer(writer).run(e, e.data, out); }, 64);
}

struct FailCase {
  const char* name;
  // Runs the failing form with this output; its outcome.
  std::function<int(Env&, const std::string& out)> run;
  int code;                  // the outcome
  const char* afterExisting;  // what an output that existed holds afterwards
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

const FailCase kFailures[] = {
    {"envelopeOfFirstChunkFails",
     [](Env& e, const std::string& out) {
       CString s;  // an SM2 certificate has no key for an RSA envelope
       EncryptEnvelopEx(e.data.c_str(), e.sm2Cert.c_str(), out.c_str(), s);
       return Outcome();
     },
     -10101003, kOldOutput},
    {"signedEnvelopeOfFirstChunkFails",
     [](Env& e, const std::string& out) {
       CString s;
       CreateSignedEnvelopEx("", e.data.c_str(), e.sm2Cert.c_str(), out.c_str(), &e.rsa, s);
       return Outcome();
     },
     -10101003, kOldOutput},
    {"firstBlockDoesNotOpen",
     [](Env& e, const std::string& out) { return Outcome(DecryptEnvelopEx(BrokenBlocks(e).c_str(), out.c_str())); },
     -10101003, kOldOutput},
    {"firstSignedBlockDoesNotOpen",
     [](Env& e, const std::string& out) { return Outcome(VerifySignedEnvelopEx(BrokenBlocks(e).c_str(), out.c_str())); },
     -10101003, kOldOutput},
    {"signatureTextDoesNotFit", [](Env& e, const std::string& out) { return WithoutRoom(e, "DetachSignEx", out); },
     kOpenFileCode, ""},
    {"sm2SignedDataDoesNotFit", [](Env& e, const std::string& out) { return WithoutRoom(e, "SM2AttachSignEx", out); },
     kOpenFileCode, ""},
    {"firstBlockDoesNotFit", [](Env& e, const std::string& out) { return WithoutRoom(e, "EncryptEnvelopEx", out); },
     kOpenFileCode, ""},
};

class FailedForm : public FormsTest<std::tuple<FailCase, bool>> {};

TEST_P(FailedForm, LeavesNoOutputThatLooksLikeAResult) {
  const auto& [c, existed] = GetParam();
  const std::string out = env_.File("result");
  if (existed) WriteFile(out, kOldOutput);
  EXPECT_EQ(c.run(env_, out), c.code);
  if (existed) {
    EXPECT_EQ(ReadFile(out), c.afterExisting);
  } else {
    EXPECT_FALSE(Exists(out));
  }
  EXPECT_EQ(ReadFile(env_.data), kData);
}

INSTANTIATE_TEST_SUITE_P(Forms, FailedForm,
                         ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_outputExisted" : "_newOutput");
                         });

// --- What stays when a later chunk or block fails ---

constexpr size_t kSmallChunk = 8;  // the data makes five chunks

// The block length of a chunked file whose trailer is trailer bytes long.
size_t BlockLength(const std::string& file, size_t trailer) {
  return static_cast<size_t>(std::atoi(file.substr(file.size() - trailer, 8).c_str()));
}

// A chunked file of the data whose second block no longer opens.
std::string WithBrokenSecondBlock(Env& e, bool signedEnvelope) {
  rsa::testing::SetChunkSize(kSmallChunk);
  const std::string path = e.File(signedEnvelope ? "signed-chunks" : "chunks");
  CString ignored;
  if (signedEnvelope) {
    CreateSignedEnvelopEx("", e.data.c_str(), e.rsaCert.c_str(), path.c_str(), &e.rsa, ignored);
  } else {
    EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), path.c_str(), ignored);
  }
  std::string file = ReadFile(path);
  const size_t length = BlockLength(file, signedEnvelope ? rsa::kLongTrailer : rsa::kLengthFieldSize);
  file.replace(length, length, std::string(length, 'A'));
  WriteFile(path, file);
  return path;
}

struct KeptCase {
  const char* name;
  // Runs the form that fails part way; its outcome.
  std::function<int(Env&, const std::string& out)> run;
  int code;
  // Checks what the output holds afterwards.
  std::function<void(Env&, const std::string& kept)> check;
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

void FirstChunkOfData(Env&, const std::string& kept) { EXPECT_EQ(kept, std::string(kData, kSmallChunk)); }

const KeptCase kKept[] = {
    {"decryptKeepsTheFirstBlocksContent",
     [](Env& e, const std::string& out) {
       return Outcome(DecryptEnvelopEx(WithBrokenSecondBlock(e, false).c_str(), out.c_str()));
     },
     -10101003, FirstChunkOfData},
    {"verifySignedKeepsTheFirstBlocksContent",
     [](Env& e, const std::string& out) {
       return Outcome(VerifySignedEnvelopEx(WithBrokenSecondBlock(e, true).c_str(), out.c_str()));
     },
     -10101003, FirstChunkOfData},
    {"encryptKeepsTheFirstBlockOnly",
     [](Env& e, const std::string& out) {
       rsa::testing::SetChunkSize(kSmallChunk);
       CString ignored;
       EncryptEnvelopEx(e.data.c_str(), e.rsaCert.c_str(), e.File("reference").c_str(), ignored);
       const size_t length = BlockLength(ReadFile(e.File("reference")), rsa::kLengthFieldSize);
       // Room for the first block and a part of the second.
       return RunWithFileLimit([&] { return Writer("EncryptEnvelopEx").run(e, e.data, out); },
                               static_cast<rlim_t>(length + length / 2));
     },
     kOpenFileCode,
     [](Env& e, const std::string& kept) {
       const std::string reference = ReadFile(e.File("reference"));
       EXPECT_EQ(kept.size(), BlockLength(reference, rsa::kLengthFieldSize));
       EXPECT_EQ(kept.substr(0, 4), reference.substr(0, 4));  // the start of an EnvelopedData
     }},
};

class LaterChunkFails : public FormsTest<KeptCase> {};

TEST_P(LaterChunkFails, KeepsWhatTheFinishedBlocksGave) {
  const KeptCase& c = GetParam();
  const std::string out = env_.File("result");
  EXPECT_EQ(c.run(env_, out), c.code);
  ASSERT_TRUE(Exists(out));
  c.check(env_, ReadFile(out));
}

INSTANTIATE_TEST_SUITE_P(Forms, LaterChunkFails, ::testing::ValuesIn(kKept),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
