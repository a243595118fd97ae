#include "certs/ca_table.h"

void BuildCaTable() {
  g_caDllTable.clear();
  g_caDllTable.push_back({"北京CA", "CN=Beijing SM2 CA,OU=BJCA,O=BJCA,C=CN", "BJCA_Certificate.dll"});
  g_caDllTable.push_back({"璞岚CA", "CN=testsm2ca,C=CN", "pirazemu.dll"});
  g_caDllTable.push_back(
      {"深圳CA", "CN=SZCA SM2 CA,OU=szca,O=ShenZhen Certificate Authority,L=Shenzhen,S=Guangdong,C=CN",
       "SZCA_Certificate.dll"});
}
