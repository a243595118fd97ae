// The table of the tool's commands.
#include <cstdlib>

#include "tools/keysign/cli.h"

namespace cli {

int RunRandom(const Args& args);
int RunError(const Args& args);
int RunHs(const Args& args);
int RunDevices(const Args& args);
int RunToken(const Args& args);
int RunSm2(const Args& args);
int RunDemo(const Args& args);
int RunDemoSetup(const Args& args);
int RunDigest(const Args& args);
int RunJson(const Args& args);
int RunStore(const Args& args);
int RunRsa(const Args& args);
int RunCerts(const Args& args);
int RunChoose(const Args& args);
int RunInfo(const Args& args);
int RunUselist(const Args& args);

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"random", "random N [--base64]     N random bytes as hexadecimal (or Base64) text", RunRandom},
      {"error", "error [CODE]            the message of an error code", RunError},
      {"hs",
       "hs init [--reader R] --pin PIN [--state N] [--retries N] [--dsn TEXT] [--serial HEX16]\n"
       "  keysign hs import [--reader R] [--container C --pin PIN [--flags N] [--key PEM]\n"
       "      [--sign-cert FILE] [--enc-cert FILE]] [--file40 FILE]   provision a stand-in HaiTai key",
       RunHs},
      {"devices",
       "devices add --csp NAME --dll FILE [--devname-type T] [--devname N] [--decrypt-fn NAME]\n"
       "  keysign devices list    the device table ($KEYSIGN_HOME/devices.json)",
       RunDevices},
      {"token", "token init|gen|import-cert|list|write-file|read-file ...   the software SKF token (token --help)",
       RunToken},
      {"sm2",
       "sm2 sign --dn DN [--pin-file F] (--text T | --in FILE) [--der] [--out FILE] | sm2 hash --dn DN (--text T | --in FILE)"
       "   SM2 signatures and SM3 digests on a key\n"
       "  keysign sm2 verify --cert FILE (--text T | --in FILE) (--sig B64 | --sig-file FILE) [--der]\n"
       "      a raw signature checked on the key, or (--der) a DER signature in software\n"
       "  keysign sm2 p7 sign --dn DN [--pin-file F] (--text T | --in FILE) [--detached] [--out FILE]\n"
       "  keysign sm2 p7 verify (--msg B64 | --msg-file FILE) [--detached (--text T | --in FILE)]\n"
       "      GM/T 0010 signed-data messages",
       RunSm2},
      {"demo", "demo [--pin-file F]     signs a text with SM2 on the demo token and checks it with OpenSSL", RunDemo},
      {"demo-setup", "demo-setup [--user-pin PIN] [--admin-pin PIN] [--force]   a demo CA and a provisioned token",
       RunDemoSetup},
      {"digest", "digest --md5|--sm3|--sha256 FILE   the digest of a file (- for stdin) in hexadecimal",
       RunDigest},
      {"json", "json FILE               parses a JSON file (- for stdin) and writes it again", RunJson},
      {"store",
       "store import FILE.p12|FILE.pfx [--provider NAME] [--container NAME] [--password-file FILE]\n"
       "      [--physical NAME]   a certificate with its private key into the user's store\n"
       "  keysign store list      the certificates of the store, numbered\n"
       "  keysign store remove N  removes certificate N (its key container stays)",
       RunStore},
      {"rsa",
       "rsa sign [--attached|--raw] [--dn DN|--sn SN|--signer CERT] (--text T|--in FILE [--out FILE]) [--hash H]\n"
       "  keysign rsa verify [--raw --cert CERT] (--sig B64|--sig-file FILE) (--text T|--in FILE)\n"
       "  keysign rsa verify --attached (--sig B64|--sig-file FILE)\n"
       "  keysign rsa envelope [--signed --dn DN|--signer CERT] --to CERT (--text T|--in FILE [--out FILE]) [--cipher C]\n"
       "  keysign rsa open [--signed] (--text B64|--in FILE --out FILE)\n"
       "  keysign rsa check FILE   RSA signatures and envelopes with the user's store",
       RunRsa},
      {"certs", "certs [--type SC|EC] [--alg SM2|RSA] [--dn TEXT]   the certificates the chooser sees", RunCerts},
      {"choose",
       "choose [--type SC|EC] [--alg SM2|RSA] [--dn TEXT] [--sn HEX] [--email TEXT] [--cert BASE64] [--silent]\n"
       "      chooses a certificate as SetCertEx does (--silent: a single match without the dialog)",
       RunChoose},
      {"info",
       "info --type N [--oid OID] CERTFILE   field N of a PEM or DER certificate as GetCertInfo gives it:\n"
       "      0 subject, 1 issuer, 2 serial, 3 version, 4 e-mail, 5 not before, 6 not after,\n"
       "      7 the extension --oid, 8 Base64, 9 device serial (empty for a file)",
       RunInfo},
      {"uselist", "uselist                 every reachable certificate as GetUselist lists them", RunUselist},
  };
  return commands;
}

const Command& CommandNamed(const char* name) {
  for (const auto& command : Commands()) {
    if (std::string(command.name) == name) return command;
  }
  std::abort();
}

}  // namespace cli
