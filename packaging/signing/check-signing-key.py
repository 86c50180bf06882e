"""Checks a code-signing key on a PKCS#11 token before the long build, trying
its PIN exactly once, so that a wrong PIN never reaches the token twice.

Reads the settings package.sh hands on, from the environment:
  SIGN_PKCS11_MODULE  the token's PKCS#11 library;
  SIGN_KEY            the private key, as an RFC 7512 pkcs11: URI;
  SIGN_CERT           optional: a PEM file, the signing certificate first, then its intermediates;
  SIGN_PASSWORD_FILE  a file whose first line is the PIN;
  SIGN_PIN_SETTING    the setting the PIN came from, to name it when the token refuses it.
Logs in once, finds the key, reads the certificate from SIGN_CERT or from the
token (the certificate object with the key's id, else its label), has the key
sign a random challenge that the certificate's public key must verify, and
checks that the certificate allows code signing. Then writes into DIR:
  certificates.pem  the signing certificate, then SIGN_CERT's other certificates;
  pin               the PIN as it was tried, alone (mode 600), for osslsigncode -readpass.
On any problem prints one line that names the setting and says why, and exits 1.
Usage: /usr/bin/python3 check-signing-key.py DIR
"""
import os
import secrets
import sys
import urllib.parse

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree

import PyKCS11  # noqa: E402
from cryptography import x509  # noqa: E402
from cryptography.exceptions import InvalidSignature  # noqa: E402
from cryptography.hazmat.primitives import hashes, serialization  # noqa: E402
from cryptography.hazmat.primitives.asymmetric import ec, padding, rsa  # noqa: E402
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature  # noqa: E402
from cryptography.x509.oid import ExtendedKeyUsageOID  # noqa: E402

# The URI attributes that name a token, and those that name the key on it: the
# ones the signing engine understands, so that both find the same key.
TOKEN_ATTRIBUTES = {"token": "label", "manufacturer": "manufacturerID", "serial": "serialNumber", "model": "model"}
KEY_ATTRIBUTES = {"object", "id", "type"}
# A PIN in the URI would stand on make's and osslsigncode's command lines.
PIN_ATTRIBUTES = {"pin-value", "pin-source"}
# SHA-256's DigestInfo prefix: an RSA PKCS#1 v1.5 signature signs it with the digest after it.
SHA256_DIGEST_INFO = bytes.fromhex("3031300d060960864801650304020105000420")


class Refusal(Exception):
    """One line for the publisher: the setting first, then why."""


def parse_key_uri(uri):
    """The token's attributes and the key's (object, id bytes) from a pkcs11: URI."""
    if not uri.startswith("pkcs11:"):
        raise Refusal(f"SIGN_KEY: {uri!r} is not a pkcs11: URI (e.g. pkcs11:token=NAME;object=KEY;type=private)")
    path, _, query = uri[len("pkcs11:"):].partition("?")
    for part in filter(None, path.split(";") + query.split("&")):
        name = part.partition("=")[0]
        if name in PIN_ATTRIBUTES:
            raise Refusal(f"SIGN_KEY: holds {name}; give the PIN in SIGN_PASSWORD_FILE, never in the URI")
    token, key = {}, {}
    for part in filter(None, path.split(";")):
        name, equals, value = part.partition("=")
        if not equals:
            raise Refusal(f"SIGN_KEY: {part!r} is not an attribute=value pair")
        if name in TOKEN_ATTRIBUTES:
            token[TOKEN_ATTRIBUTES[name]] = urllib.parse.unquote(value)
        elif name in KEY_ATTRIBUTES:
            key[name] = urllib.parse.unquote_to_bytes(value) if name == "id" else urllib.parse.unquote(value)
        else:
            raise Refusal(f"SIGN_KEY: attribute {name!r} is not understood here; name the token with token=, "
                          "serial=, manufacturer= or model=, and the key with object= or id=")
    for part in filter(None, query.split("&")):
        name = part.partition("=")[0]
        raise Refusal(f"SIGN_KEY: query attribute {name!r} is not understood here (the library is SIGN_PKCS11_MODULE)")
    if key.get("type", "private") != "private":
        raise Refusal(f"SIGN_KEY: names an object of type {key['type']}; it must name the private key (type=private)")
    if "object" not in key and "id" not in key:
        raise Refusal("SIGN_KEY: names no key; add object=LABEL or id=%XX")
    return token, key


def read_pin(path):
    """The first line of the file, without its line end: what osslsigncode will be given too."""
    with open(path, "rb") as f:
        pin = f.read().split(b"\n", 1)[0].removesuffix(b"\r")
    if not pin:
        raise Refusal(f"{os.environ.get('SIGN_PIN_SETTING', 'SIGN_PASSWORD_FILE')}: the PIN is empty")
    return pin.decode()


def find_token(library, module, wanted):
    # A slot's empty, uninitialised token (as a software token keeps one free) holds no key.
    tokens = [(slot, info) for slot, info in ((slot, library.getTokenInfo(slot))
                                              for slot in library.getSlotList(tokenPresent=True))
              if info.flags & PyKCS11.CKF_TOKEN_INITIALIZED]
    if not tokens:
        raise Refusal(f"SIGN_PKCS11_MODULE: {module} shows no token: is it plugged in?")
    matching = [(slot, info) for slot, info in tokens
                if all(getattr(info, field).strip() == value for field, value in wanted.items())]
    labels = ", ".join(repr(info.label.strip()) for _, info in tokens)
    if not matching:
        raise Refusal(f"SIGN_KEY: no token matches {wanted_text(wanted)} in {module}; its tokens: {labels}")
    if len(matching) > 1:
        raise Refusal(f"SIGN_KEY: {len(matching)} tokens match ({labels}); name one with token= or serial=")
    return matching[0]


def wanted_text(wanted):
    names = {field: name for name, field in TOKEN_ATTRIBUTES.items()}
    return ";".join(f"{names[field]}={value}" for field, value in wanted.items()) or "the URI"


def log_in(library, slot, session, pin):
    """The one try of the PIN in this build."""
    setting = os.environ.get("SIGN_PIN_SETTING", "SIGN_PASSWORD_FILE")
    info = library.getTokenInfo(slot)
    token = info.label.strip()
    if info.flags & PyKCS11.CKF_USER_PIN_LOCKED:
        raise Refusal(f"{setting}: the token {token!r} is locked after too many wrong PINs; the PIN was not tried")
    try:
        session.login(pin)
    except PyKCS11.PyKCS11Error as error:
        if error.value == PyKCS11.CKR_USER_ALREADY_LOGGED_IN:
            return
        if error.value in (PyKCS11.CKR_PIN_INCORRECT, PyKCS11.CKR_PIN_INVALID, PyKCS11.CKR_PIN_LEN_RANGE):
            final = library.getTokenInfo(slot).flags & PyKCS11.CKF_USER_PIN_FINAL_TRY
            warning = "; the token says one more wrong PIN locks it" if final else ""
            raise Refusal(f"{setting}: the token {token!r} refused the PIN ({PyKCS11.CKR[error.value]}); "
                          f"it was tried once and nothing else in this build will try it{warning}") from None
        if error.value == PyKCS11.CKR_PIN_LOCKED:
            raise Refusal(f"{setting}: the token {token!r} is locked after too many wrong PINs") from None
        raise Refusal(f"{setting}: logging in to the token {token!r} failed ({PyKCS11.CKR[error.value]})") from None


def find_key(session, key, token):
    template = [(PyKCS11.CKA_CLASS, PyKCS11.CKO_PRIVATE_KEY)]
    if "object" in key:
        template.append((PyKCS11.CKA_LABEL, key["object"]))
    if "id" in key:
        template.append((PyKCS11.CKA_ID, key["id"]))
    found = session.findObjects(template)
    named = ";".join(f"{k}={v.hex() if k == 'id' else v}" for k, v in key.items() if k != "type")
    if not found:
        raise Refusal(f"SIGN_KEY: no private key {named} on the token {token!r}")
    if len(found) > 1:
        raise Refusal(f"SIGN_KEY: {len(found)} private keys match {named} on the token {token!r}; name one with id=")
    handle = found[0]
    kind, may_sign, label, key_id = session.getAttributeValue(
        handle, [PyKCS11.CKA_KEY_TYPE, PyKCS11.CKA_SIGN, PyKCS11.CKA_LABEL, PyKCS11.CKA_ID])
    if kind not in (PyKCS11.CKK_RSA, PyKCS11.CKK_EC):
        raise Refusal(f"SIGN_KEY: the key is of type {PyKCS11.CKK.get(kind, kind)}; only RSA and ECDSA keys sign here")
    if not may_sign:
        raise Refusal(f"SIGN_KEY: the token does not let the key {named} sign (CKA_SIGN is false)")
    return handle, kind, label, bytes(key_id)


def certificates_from_token(session, label, key_id, token):
    template = [(PyKCS11.CKA_CLASS, PyKCS11.CKO_CERTIFICATE)]
    template.append((PyKCS11.CKA_ID, key_id) if key_id else (PyKCS11.CKA_LABEL, label))
    found = session.findObjects(template)
    if not found:
        raise Refusal(f"SIGN_KEY: no certificate stands beside the key on the token {token!r} (same id or label); "
                      "give it in SIGN_CERT")
    return [x509.load_der_x509_certificate(bytes(session.getAttributeValue(handle, [PyKCS11.CKA_VALUE])[0]))
            for handle in found]


def certificates_from_file(path):
    marker = b"-----BEGIN CERTIFICATE-----"
    try:
        with open(path, "rb") as f:
            blocks = f.read().split(marker)[1:]
        certificates = [x509.load_pem_x509_certificate(marker + block) for block in blocks]
    except (OSError, ValueError) as error:
        raise Refusal(f"SIGN_CERT: {path} cannot be read as PEM certificates ({error})") from None
    if not certificates:
        raise Refusal(f"SIGN_CERT: {path} holds no PEM certificate")
    return certificates


def sign_challenge(session, handle, kind, pin):
    """A random challenge and the key's signature of it, as a verifier of the certificate's key checks it."""
    challenge = secrets.token_bytes(32)
    digest = hashes.Hash(hashes.SHA256())
    digest.update(challenge)
    hashed = digest.finalize()
    if session.getAttributeValue(handle, [PyKCS11.CKA_ALWAYS_AUTHENTICATE])[0]:
        session.login(pin, PyKCS11.CKU_CONTEXT_SPECIFIC)  # the PIN was just accepted: this is no second try
    if kind == PyKCS11.CKK_RSA:
        signature = bytes(session.sign(handle, SHA256_DIGEST_INFO + hashed, PyKCS11.Mechanism(PyKCS11.CKM_RSA_PKCS)))
    else:
        raw = bytes(session.sign(handle, hashed, PyKCS11.Mechanism(PyKCS11.CKM_ECDSA)))
        half = len(raw) // 2
        signature = encode_dss_signature(int.from_bytes(raw[:half], "big"), int.from_bytes(raw[half:], "big"))
    return challenge, signature


def belongs_to_key(certificate, kind, challenge, signature):
    public_key = certificate.public_key()
    try:
        if kind == PyKCS11.CKK_RSA and isinstance(public_key, rsa.RSAPublicKey):
            public_key.verify(signature, challenge, padding.PKCS1v15(), hashes.SHA256())
        elif kind == PyKCS11.CKK_EC and isinstance(public_key, ec.EllipticCurvePublicKey):
            public_key.verify(signature, challenge, ec.ECDSA(hashes.SHA256()))
        else:
            return False
    except InvalidSignature:
        return False
    return True


def allows_code_signing(certificate):
    """Why the certificate may not sign programs, or None."""
    try:
        usages = certificate.extensions.get_extension_for_class(x509.ExtendedKeyUsage).value
    except x509.ExtensionNotFound:
        return "it names no extended key usage, and Windows wants code signing among them"
    if ExtendedKeyUsageOID.CODE_SIGNING not in usages:
        names = ", ".join(getattr(usage, "_name", usage.dotted_string) for usage in usages)
        return f"its extended key usage is {names}, without code signing"
    try:
        if not certificate.extensions.get_extension_for_class(x509.KeyUsage).value.digital_signature:
            return "its key usage leaves out digital signatures"
    except x509.ExtensionNotFound:
        pass
    return None


def describe(certificate):
    names = certificate.subject.get_attributes_for_oid(x509.oid.NameOID.COMMON_NAME)
    return names[0].value if names else certificate.subject.rfc4514_string()


def check(folder):
    module = os.environ["SIGN_PKCS11_MODULE"]
    token_wanted, key = parse_key_uri(os.environ["SIGN_KEY"])
    pin = read_pin(os.environ["SIGN_PASSWORD_FILE"])
    given = os.environ.get("SIGN_CERT", "")
    chain = certificates_from_file(given) if given else None

    if not os.path.isfile(module):
        raise Refusal(f"SIGN_PKCS11_MODULE: no file {module}")
    library = PyKCS11.PyKCS11Lib()
    try:
        library.load(module)
    except PyKCS11.PyKCS11Error as error:
        raise Refusal(f"SIGN_PKCS11_MODULE: {module} does not load as a PKCS#11 library ({error})") from None
    slot, info = find_token(library, module, token_wanted)
    token = info.label.strip()
    session = library.openSession(slot, PyKCS11.CKF_SERIAL_SESSION)
    try:
        log_in(library, slot, session, pin)
        handle, kind, label, key_id = find_key(session, key, token)
        candidates = chain[:1] if chain else certificates_from_token(session, label, key_id, token)
        challenge, signature = sign_challenge(session, handle, kind, pin)
    finally:
        try:
            session.logout()
        except PyKCS11.PyKCS11Error:
            pass
        session.closeSession()

    where = "SIGN_CERT" if chain else "SIGN_KEY"
    mine = [c for c in candidates if belongs_to_key(c, kind, challenge, signature)]
    if not mine:
        source = f"the certificate in {given}" if chain else "the certificate beside the key on the token"
        raise Refusal(f"{where}: {source} ({describe(candidates[0])}) is of another key than SIGN_KEY's")
    certificate = mine[0]
    why_not = allows_code_signing(certificate)
    if why_not:
        raise Refusal(f"{where}: the certificate {describe(certificate)!r} does not allow code signing: {why_not}")

    others = [c for c in (chain or []) if c != certificate]
    with open(os.path.join(folder, "certificates.pem"), "wb") as f:
        for c in [certificate] + others:
            f.write(c.public_bytes(serialization.Encoding.PEM))
    descriptor = os.open(os.path.join(folder, "pin"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w") as f:
        f.write(pin)
    algorithm = f"RSA {certificate.public_key().key_size}" if kind == PyKCS11.CKK_RSA else \
        f"ECDSA {certificate.public_key().curve.name}"
    print(f"signing key: {label} ({algorithm}) on the token {token!r}, certificate {describe(certificate)!r}"
          f"{f' with {len(others)} more from SIGN_CERT' if others else ''}")


def silence_libraries():
    """Points the process's own output at nothing, for what the PKCS#11 libraries
    print by themselves whenever they like (at exit too); this script writes
    through copies of the real streams, so each problem stays one line."""
    sys.stdout = os.fdopen(os.dup(1), "w")
    sys.stderr = os.fdopen(os.dup(2), "w")
    null = os.open(os.devnull, os.O_WRONLY)
    os.dup2(null, 1)
    os.dup2(null, 2)
    os.close(null)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    silence_libraries()
    try:
        check(sys.argv[1])
    except Refusal as refusal:
        print(refusal, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
