#include "sm2/gm/gm_envelope_asn1.h"

ASN1_SEQUENCE(GM_EncryptedContentInfo) =
    {
        ASN1_SIMPLE(GM_EncryptedContentInfo, content_type, ASN1_OBJECT),
        ASN1_SIMPLE(GM_EncryptedContentInfo, algorithm, X509_ALGOR),
        ASN1_IMP_OPT(GM_EncryptedContentInfo, encryptedContent, ASN1_OCTET_STRING, 0),
        ASN1_IMP_OPT(GM_EncryptedContentInfo, shareinfo1, ASN1_OCTET_STRING, 1),
        ASN1_IMP_OPT(GM_EncryptedContentInfo, shareinfo2, ASN1_OCTET_STRING, 2),
} ASN1_SEQUENCE_END(GM_EncryptedContentInfo)

        ASN1_SEQUENCE(GM_ENVELOPEDDATA) =
            {
                ASN1_SIMPLE(GM_ENVELOPEDDATA, version, ASN1_INTEGER),
                ASN1_SET_OF(GM_ENVELOPEDDATA, recipientinfo, PKCS7_RECIP_INFO),
                ASN1_SIMPLE(GM_ENVELOPEDDATA, encryptedcontentinfo, GM_EncryptedContentInfo),
} ASN1_SEQUENCE_END(GM_ENVELOPEDDATA)

                IMPLEMENT_ASN1_ALLOC_FUNCTIONS(GM_ENVELOPEDDATA)

                    ASN1_SEQUENCE(GM_SM2P7EnvelopedData) =
                        {
                            ASN1_SIMPLE(GM_SM2P7EnvelopedData, type, ASN1_OBJECT),
                            ASN1_EXP(GM_SM2P7EnvelopedData, endata, GM_ENVELOPEDDATA, 0),
} ASN1_SEQUENCE_END(GM_SM2P7EnvelopedData)

                            IMPLEMENT_ASN1_FUNCTIONS(GM_SM2P7EnvelopedData)

                                ASN1_SEQUENCE(GM_SignedAnEnvelopedData) =
                                    {
                                        ASN1_SIMPLE(GM_SignedAnEnvelopedData, version, ASN1_INTEGER),
                                        ASN1_SET_OF(GM_SignedAnEnvelopedData, recipientinfo, PKCS7_RECIP_INFO),
                                        ASN1_SET_OF(GM_SignedAnEnvelopedData, md_algs, X509_ALGOR),
                                        ASN1_SIMPLE(GM_SignedAnEnvelopedData, encryptedcontentinfo,
                                                    GM_EncryptedContentInfo),
                                        ASN1_IMP_SEQUENCE_OF_OPT(GM_SignedAnEnvelopedData, cert, X509, 0),
                                        ASN1_IMP_SEQUENCE_OF_OPT(GM_SignedAnEnvelopedData, crl, X509_CRL, 1),
                                        ASN1_SET_OF(GM_SignedAnEnvelopedData, signer_info, PKCS7_SIGNER_INFO),
} ASN1_SEQUENCE_END(GM_SignedAnEnvelopedData)

                                        IMPLEMENT_ASN1_ALLOC_FUNCTIONS(GM_SignedAnEnvelopedData)

                                            ASN1_SEQUENCE(GM_SM2P7SignedAnEnvelopedData) =
                                                {
                                                    ASN1_SIMPLE(GM_SM2P7SignedAnEnvelopedData, type, ASN1_OBJECT),
                                                    ASN1_EXP(GM_SM2P7SignedAnEnvelopedData, endata,
                                                             GM_SignedAnEnvelopedData, 0),
} ASN1_SEQUENCE_END(GM_SM2P7SignedAnEnvelopedData)

                                                    IMPLEMENT_ASN1_FUNCTIONS(GM_SM2P7SignedAnEnvelopedData)
