"""A software token (SoftHSM2) made afresh for a test, with code-signing keys
generated on it that never leave it, and a throwaway certificate authority.

Usage: test_token.py DIR
Writes into DIR:
  softhsm2.conf       the token's configuration: export SOFTHSM2_CONF=DIR/softhsm2.conf
  pin                 the user PIN, random, mode 600 (no PIN is ever put on a command line)
  ca.pem              the root authority, to verify signatures with
  keys                one line a key: NAME TYPE ID LABEL (TYPE rsa2048, rsa4096, p256, p384)
  NAME.pem            the key's code-signing certificate, alone
  NAME-chain.pem      the same, followed by the intermediate authority if one issued it
  NAME-server.pem     a certificate of the key for web servers only, not for code signing
  stranger.pem        a code-signing certificate of a key that is not on the token
The token is labelled "Estrazia prova". The rsa2048 key's certificate stands on
the token beside it (same id and label); the others are only in the files. The
RSA key's certificate is issued by the root, every other one by the intermediate.
"""
import datetime
import os
import secrets
import sys

import PyKCS11
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree

MODULE = "/usr/lib/softhsm/libsofthsm2.so"
TOKEN = "Estrazia prova"
# Valid from 2000 to 2099, so that any commit's time lies within them.
NOT_BEFORE = datetime.datetime(2000, 1, 1)
NOT_AFTER = datetime.datetime(2099, 12, 31, 23, 59, 59)
KEYS = [  # name, type, id, label
    ("rsa", "rsa2048", "01", "firma rsa"),
    ("rsa4096", "rsa4096", "02", "firma rsa 4096"),
    ("ec", "p256", "03", "firma ec"),
    ("p384", "p384", "04", "firma p384"),
]
CURVES = {"p256": ec.SECP256R1(), "p384": ec.SECP384R1()}
# Each curve's object identifier in DER, as CKA_EC_PARAMS names it.
CURVE_PARAMETERS = {"p256": bytes.fromhex("06082a8648ce3d030107"), "p384": bytes.fromhex("06052b81040022")}


def name(common):
    return x509.Name([x509.NameAttribute(NameOID.ORGANIZATION_NAME, "Estrazia test"),
                      x509.NameAttribute(NameOID.COMMON_NAME, common)])


def issue(subject, public_key, issuer, issuer_key, authority=False, usage=ExtendedKeyUsageOID.CODE_SIGNING):
    builder = (x509.CertificateBuilder().subject_name(subject).issuer_name(issuer.subject if issuer else subject)
               .public_key(public_key).serial_number(x509.random_serial_number())
               .not_valid_before(NOT_BEFORE).not_valid_after(NOT_AFTER)
               .add_extension(x509.BasicConstraints(ca=authority, path_length=None), critical=True)
               .add_extension(x509.SubjectKeyIdentifier.from_public_key(public_key), critical=False))
    if authority:
        builder = builder.add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False),
                                        critical=True)
    else:
        builder = (builder.add_extension(x509.KeyUsage(True, False, False, False, False, False, False, False, False),
                                         critical=True)
                   .add_extension(x509.ExtendedKeyUsage([usage]), critical=False))
    if issuer:
        builder = builder.add_extension(
            x509.AuthorityKeyIdentifier.from_issuer_public_key(issuer.public_key()), critical=False)
    return builder.sign(issuer_key, hashes.SHA256())


def pem(*certificates):
    return b"".join(c.public_bytes(serialization.Encoding.PEM) for c in certificates)


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data)
    os.chmod(path, mode)


def public_key(session, handle, kind):
    """The public half of a key pair made on the token, as its public key object gives it."""
    if kind.startswith("rsa"):
        modulus, exponent = session.getAttributeValue(handle, [PyKCS11.CKA_MODULUS, PyKCS11.CKA_PUBLIC_EXPONENT])
        return rsa.RSAPublicNumbers(int.from_bytes(bytes(exponent), "big"),
                                    int.from_bytes(bytes(modulus), "big")).public_key()
    point = bytes(session.getAttributeValue(handle, [PyKCS11.CKA_EC_POINT])[0])
    # CKA_EC_POINT is the point wrapped in a DER OCTET STRING.
    length_bytes = point[1] - 0x80 if point[1] & 0x80 else 0
    return ec.EllipticCurvePublicKey.from_encoded_point(CURVES[kind], point[2 + length_bytes:])


def generate(session, kind, key_id, label):
    both = [(PyKCS11.CKA_TOKEN, True), (PyKCS11.CKA_ID, bytes.fromhex(key_id)), (PyKCS11.CKA_LABEL, label)]
    public = both + [(PyKCS11.CKA_CLASS, PyKCS11.CKO_PUBLIC_KEY), (PyKCS11.CKA_VERIFY, True)]
    private = both + [(PyKCS11.CKA_CLASS, PyKCS11.CKO_PRIVATE_KEY), (PyKCS11.CKA_PRIVATE, True),
                      (PyKCS11.CKA_SIGN, True), (PyKCS11.CKA_SENSITIVE, True), (PyKCS11.CKA_EXTRACTABLE, False)]
    if kind.startswith("rsa"):
        public += [(PyKCS11.CKA_MODULUS_BITS, int(kind[3:])), (PyKCS11.CKA_PUBLIC_EXPONENT, (1, 0, 1))]
        mechanism = PyKCS11.MechanismRSAGENERATEKEYPAIR
    else:
        public += [(PyKCS11.CKA_EC_PARAMS, CURVE_PARAMETERS[kind])]
        mechanism = PyKCS11.Mechanism(PyKCS11.CKM_EC_KEY_PAIR_GEN, None)
    public_handle, private_handle = session.generateKeyPair(public, private, mecha=mechanism)
    sensitive, never_extractable = session.getAttributeValue(
        private_handle, [PyKCS11.CKA_ALWAYS_SENSITIVE, PyKCS11.CKA_NEVER_EXTRACTABLE])
    if not (sensitive and never_extractable):
        sys.exit(f"test_token.py: the {label} key on the token can be extracted")
    return public_key(session, public_handle, kind)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.join(folder, "tokens"), exist_ok=True)
    config = os.path.join(folder, "softhsm2.conf")
    write(config, f"directories.tokendir = {folder}/tokens\nobjectstore.backend = file\nlog.level = ERROR\n".encode())
    os.environ["SOFTHSM2_CONF"] = config
    pin, so_pin = secrets.token_hex(8), secrets.token_hex(8)
    write(os.path.join(folder, "pin"), pin.encode(), 0o600)

    library = PyKCS11.PyKCS11Lib()
    library.load(MODULE)
    library.initToken(library.getSlotList(tokenPresent=True)[0], so_pin, TOKEN.ljust(32))
    slot = next(s for s in library.getSlotList(tokenPresent=True) if library.getTokenInfo(s).label.strip() == TOKEN)
    session = library.openSession(slot, PyKCS11.CKF_SERIAL_SESSION | PyKCS11.CKF_RW_SESSION)
    session.login(so_pin, PyKCS11.CKU_SO)
    session.initPin(pin)
    session.logout()
    session.login(pin)

    root_key = rsa.generate_private_key(65537, 2048)
    root = issue(name("Estrazia test root"), root_key.public_key(), None, root_key, authority=True)
    middle_key = ec.generate_private_key(ec.SECP256R1())
    middle = issue(name("Estrazia test intermediate"), middle_key.public_key(), root, root_key, authority=True)
    write(os.path.join(folder, "ca.pem"), pem(root))

    lines = []
    for key_name, kind, key_id, label in KEYS:
        key = generate(session, kind, key_id, label)
        issuer, issuer_key = (root, root_key) if key_name == "rsa" else (middle, middle_key)
        certificate = issue(name(f"Estrazia test publisher {kind}"), key, issuer, issuer_key)
        write(os.path.join(folder, f"{key_name}.pem"), pem(certificate))
        write(os.path.join(folder, f"{key_name}-chain.pem"), pem(certificate, issuer) if issuer is middle else
              pem(certificate))
        server = issue(name(f"Estrazia test server {kind}"), key, issuer, issuer_key,
                       usage=ExtendedKeyUsageOID.SERVER_AUTH)
        write(os.path.join(folder, f"{key_name}-server.pem"), pem(server))
        if key_name == "rsa":
            session.createObject([
                (PyKCS11.CKA_CLASS, PyKCS11.CKO_CERTIFICATE), (PyKCS11.CKA_CERTIFICATE_TYPE, PyKCS11.CKC_X_509),
                (PyKCS11.CKA_TOKEN, True), (PyKCS11.CKA_ID, bytes.fromhex(key_id)), (PyKCS11.CKA_LABEL, label),
                (PyKCS11.CKA_SUBJECT, certificate.subject.public_bytes()),
                (PyKCS11.CKA_VALUE, certificate.public_bytes(serialization.Encoding.DER))])
        lines.append(f"{key_name} {kind} {key_id} {label}\n")
    stranger_key = rsa.generate_private_key(65537, 2048)
    write(os.path.join(folder, "stranger.pem"),
          pem(issue(name("Estrazia test stranger"), stranger_key.public_key(), root, root_key)))
    write(os.path.join(folder, "keys"), "".join(lines).encode())
    session.logout()
    session.closeSession()


if __name__ == "__main__":
    main()
