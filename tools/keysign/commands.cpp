// The table of the tool's commands.
#include <cstdlib>

#include "tools/keysign/cli.h"

namespace cli {

// Holds one table that ties each command word of the tool to its usage text, a summary and the
// function that runs it. The functions share one signature, taking the parsed Args and giving back
// an int, so a caller can run whichever row it picks without knowing which command it is.
// Commands() hands out the whole table and CommandNamed() finds a single row in it by its word. A
// new command needs two edits here, a declaration in this list and a row in the table; a row
// without the declaration does not compile.
int RunRandom(const Args& args);
int RunError(const Args& args);
int RunHs(const Args& args);
int RunDevices(const Args& args);
int RunToken(const Args& args);
int RunSm2(const Args& args);
int RunDemo(const Args& args);
// The command word is demo-setup, which cannot be a C++ name, so only the table row connects the
// word with this function.
int RunDemoSetup(const Args& args);
int RunDigest(const Args& args);
int RunJson(const Args& args);
int RunStore(const Args& args);
int RunRsa(const Args& args);
int RunCerts(const Args& args);
int RunChoose(const Args& args);
int RunInfo(const Args& args);
int RunUselist(const Args& args);
int RunList(const Args& args);
int RunRaw(const Args& args);
int RunSeal(const Args& args);
int RunQj(const Args& args);

// Builds the table on the first call and returns the same vector on later calls. As a local static
// it is ready whenever it is asked for, even from the initialiser of another global, which a table
// at namespace scope could not promise. C++ also makes that first construction happen once when
// several threads arrive together. The vector is const and never grows, so references and pointers
// to its rows stay valid until the program's statics are destroyed.
const std::vector<Command>& Commands() {
  // Each row gives the word, the usage, the summary and the function, in that order. The word must
  // be unique, because a lookup stops at the first match and a second row of the same word would
  // never be reached. Line breaks and leading blanks in a usage text matter: PrintLines puts "
  // keysign " before a line that starts with a word and only blanks before a line that starts with
  // a space. So the "(--text T" line under "sm2 envelope" prints as a continuation, while "sm2
  // open" starts a fresh synopsis.
  static const std::vector<Command> commands = {
      {"random", "random N [--base64]", "N random bytes as hexadecimal (or Base64) text", RunRandom},
      {"error", "error [CODE]", "the message of an error code", RunError},
      {"digest", "digest --md5|--sm3|--sha256 FILE", "the digest of a file (- for stdin) in hexadecimal",
       RunDigest},
      {"json", "json FILE", "parses a JSON file (- for stdin) and writes it as the library does", RunJson},
      {"demo", "demo [--pin-file F]",
       "signs a text with SM2 on the demo token and checks it with OpenSSL, envelopes a text to the\n"
       "demo user and opens it, writes a seal picture onto the token, draws the demo organisation's\n"
       "round seal and lists the certificates and seals",
       RunDemo},
      {"demo-setup", "demo-setup [--user-pin PIN] [--admin-pin PIN] [--force]",
       "a demo CA and a provisioned software token", RunDemoSetup},
      {"sm2",
       "sm2 sign --dn DN [--pin-file F] (--text T | --in FILE) [--der] [--out FILE]\n"
       "sm2 hash --dn DN (--text T | --in FILE)\n"
       "sm2 verify --cert FILE (--text T | --in FILE) (--sig B64 | --sig-file FILE) [--der]\n"
       "sm2 p7 sign --dn DN [--pin-file F] (--text T | --in FILE) [--detached] [--out FILE]\n"
       "sm2 p7 verify (--msg B64 | --msg-file FILE) [--detached (--text T | --in FILE)]\n"
       "sm2 envelope [--form gm|text|signed] [--dn SIGNER_DN] [--pin-file F] --to CERTFILE\n"
       "             (--text T | --in FILE --out FILE)\n"
       "sm2 open [--form gm|text|signed] [--dn DN] [--pin-file F] (--text B64 | --in FILE --out FILE)",
       "SM2 signatures and SM3 digests on a key; raw signatures checked on the key, DER ones (--der)\n"
       "in software; GM/T 0010 signed-data messages; envelopes made on the first key found and opened on\n"
       "the recipient's key: GM/T 0010 enveloped data (gm), the \"&\" text envelope (text, opened on the\n"
       "certificate of --dn) and GM/T 0010 signed-and-enveloped data (signed, signed on the key of --dn,\n"
       "its content printed only when the signature verifies)",
       RunSm2},
      {"raw",
       "raw des enc|dec --key B64 --data B64\n"
       "raw rsa enc --key-record B64 --data B64\n"
       "raw rsa dec [--pin-file F] --data B64\n"
       "raw sm2 enc --to CERTFILE --data B64\n"
       "raw sm2 dec --dn DN [--pin-file F] --data B64",
       "raw key operations, Base64 in and out: DES-CBC (zero IV) and RSA (PKCS #1 v1.5) through\n"
       "the HaiTai device library, decryption on its key; SM2 encryption on the first key for a\n"
       "certificate, decryption by the key of the DN's container",
       RunRaw},
      {"certs", "certs [--type SC|EC] [--alg SM2|RSA] [--dn TEXT]", "the certificates the chooser sees", RunCerts},
      {"choose",
       "choose [--type SC|EC] [--alg SM2|RSA] [--dn TEXT] [--sn HEX] [--email TEXT] [--cert BASE64] [--silent]",
       "chooses a certificate as SetCertEx does (--silent: a single match without the dialog)", RunChoose},
      {"info", "info --type N [--oid OID] CERTFILE",
       "field N of a PEM or DER certificate as GetCertInfo gives it: 0 subject, 1 issuer, 2 serial,\n"
       "3 version, 4 e-mail, 5 not before, 6 not after, 7 the extension --oid, 8 Base64,\n"
       "9 device serial (empty for a file)",
       RunInfo},
      {"uselist", "uselist", "every reachable certificate as GetUselist lists them", RunUselist},
      {"list", "list [--vudo] [--json]",
       "the certificate-and-seal list (GetCertAndSeallist; --vudo: GetCertAndSeallistVUDO, with RSA\n"
       "containers and GM/T 0031 seal files) as a table of device, container, subject, serial,\n"
       "algorithm and seal count, or (--json) as the library's JSON text",
       RunList},
      {"devices",
       "devices add --csp NAME --dll FILE [--devname-type T] [--devname N] [--decrypt-fn NAME]\n"
       "devices list",
       "adds a row to the device table ($KEYSIGN_HOME/devices.json) or lists it", RunDevices},
      {"token",
       "token init DEVICE [--app NAME] [--serial SN] [--label TEXT] [--user-pin PIN] [--admin-pin PIN]\n"
       "    [--retries N] [--file-rights anyone|user] [--force]\n"
       "token gen DEVICE CONTAINER [--type sm2|rsa] [--bits 1024|2048] [--app NAME] [--pin PIN]\n"
       "token import-cert DEVICE CONTAINER FILE --sign|--enc [--app NAME] [--pin PIN]\n"
       "token list [DEVICE]\n"
       "token write-file DEVICE NAME FILE [--rights anyone|user] [--app NAME] [--pin PIN]\n"
       "token read-file DEVICE NAME [OUTFILE] [--app NAME] [--pin PIN]",
       "the software SKF token: the device, its application and PINs, containers with keys and\n"
       "certificates, files",
       RunToken},
      {"hs",
       "hs init [--reader R] --pin PIN [--state N] [--retries N] [--dsn TEXT] [--serial HEX16]\n"
       "hs import [--reader R] [--container C --pin PIN [--flags N] [--key PEM]\n"
       "    [--sign-cert FILE] [--enc-cert FILE]] [--file40 FILE]",
       "provisions a stand-in HaiTai key", RunHs},
      {"store",
       "store import FILE.p12|FILE.pfx [--provider NAME] [--container NAME] [--password-file FILE]\n"
       "    [--physical NAME]\n"
       "store list\n"
       "store remove N",
       "the user's certificate store: import with the private key, list numbered, remove (keys stay)",
       RunStore},
      {"rsa",
       "rsa sign [--attached] [--dn DN|--signer CERT] (--text T|--in FILE [--out FILE]) [--hash H]\n"
       "rsa sign --raw [--sn SN|--signer CERT] (--text T|--in FILE [--out FILE]) [--hash H]\n"
       "rsa verify [--raw --cert CERT] (--sig B64|--sig-file FILE) (--text T|--in FILE)\n"
       "rsa verify --attached (--sig B64|--sig-file FILE)\n"
       "rsa envelope [--signed --dn DN|--signer CERT] --to CERT (--text T|--in FILE [--out FILE]) [--cipher C]\n"
       "rsa open [--signed] (--text B64|--in FILE --out FILE)\n"
       "rsa check FILE",
       "RSA signatures and envelopes with the user's store", RunRsa},
      {"seal",
       "seal draw TEXT [--black] [--out DIR]\n"
       "seal write [--dll FILE] --dev DEVICE [--app APP] --bmp FILE\n"
       "seal show (--dev DEVICE | --cert SERIAL | --present | --in FILE)\n"
       "seal export-bmp (--dev DEVICE | --cert SERIAL | --present | --in FILE) --out FILE.bmp\n"
       "seal export-bmp --dev DEVICE [--name BASE]",
       "draws a round seal of TEXT, red or black, as the PNG file DIR/TEXT.png (DIR: .); writes a\n"
       "24-bit BMP as the seal file of a key, without a PIN (QJ_WritePic); shows the seal picture\n"
       "of a key (by device name, HaiTai certificate serial or the first present key) or of a\n"
       "stored seal file, and exports it as a BMP file: to FILE.bmp, or as BASE.bmp (BASE: the\n"
       "device name) in QOVA_BMP_TEMP beside this program",
       RunSeal},
      {"qj",
       "qj verify-pin [--dll FILE] --dev DEVICE [--app APP] --con CONTAINER [--pin-file F]\n"
       "qj change-pin [--dll FILE] --dev DEVICE [--app APP] --con CONTAINER [--pin-file F]\n"
       "    [--new-pin-file F]\n"
       "qj hash [--dll FILE] --dev DEVICE [--app APP] --con CONTAINER (--text T | --in FILE)\n"
       "qj sign [--dll FILE] --dev DEVICE [--app APP] --con CONTAINER [--pin-file F] --hash B64",
       "services of a key named by its library (default SoftSKF.dll), device, application (default\n"
       "KEYSIGN) and container, each a session of its own: the user PIN checked or changed, SM3 over\n"
       "Z || M on the key (Base64), a digest signed (the 128-byte r || s, Base64); PINs from the files\n"
       "or from standard input",
       RunQj},
  };
  // Returned by reference, so callers share these rows; binding the result to a plain auto would
  // copy the vector, and addresses taken from that copy would end with it.
  return commands;
}

// Finds a row for code that already knows the command exists, for instance to pass it to
// UsageError. CommandNamed("sm2") passes six rows and returns the seventh. The returned reference
// points into the static table, so it may be kept but not modified. The name must be a real C
// string, since it is compared as text without a null check.
const Command& CommandNamed(const char* name) {
  // Goes through Commands() rather than keeping an index of its own, so a row added to the table
  // is found without a further change here.
  for (const auto& command : Commands()) {
    // The std::string makes this a comparison of characters; two bare char pointers would be
    // compared by address. The match is exact and respects case, so "demo" does not find
    // "demo-setup" and "SM2" finds nothing.
    if (std::string(command.name) == name) return command;
  }
  // There is no row to return a reference to, so an unknown name ends the process. Text typed by a
  // user therefore has to be looked up in Commands() directly, where a miss can be reported as an
  // ordinary error.
  std::abort();
}

}  // namespace cli
