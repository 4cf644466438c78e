#!/usr/bin/python3
"""Zedo's translations against the source: every text the code marks for translation (tr(),
QCoreApplication::translate(), QT_TRANSLATE_NOOP) needs a finished entry in each shipped language.

  translations.py check   [SOURCE_DIR]   lists each text that lacks an entry, or whose entry has plural forms
                                         that the code does not count; exit 1 when one does
  translations.py update  [SOURCE_DIR]   runs lupdate into rs/*.ts: new texts are added (unfinished),
                                         texts gone from the source are dropped, translations kept

The texts come from lupdate over the program's folders, so the check sees what the code holds now,
also after other branches were merged."""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LANGUAGES = ["zh_CN", "en"]
# Rule modules translate with the context of the class they serve; lupdate names them after their namespace.
CONTEXT_OF = {"MainWindowRules": "MainWindow", "MailSearch": "MailSearchEdit", "MailHeaderHtml": "MailHeader",
              "MailPrint": "MailReader", "ReaderNotice": "MailReader", "Composer": "MailWriter",
              "NewAccountRules": "NewAccountDlg", "CalendarRules": "CalendarPage", "AddressBookRules": "AddressBook"}
FOLDERS = ["app", "folders", "maillist", "reader", "writer", "settings", "udisk", "update", "migrate", "pinfold",
           "almanor", "platform"]


def lupdate():
    for name in ("lupdate", "/usr/lib/qt5/bin/lupdate"):
        if shutil.which(name):
            return shutil.which(name)
    sys.exit("lupdate not found (Debian: qttools5-dev-tools)")


def source_folders(root):
    return [os.path.join(root, f) for f in FOLDERS if os.path.isdir(os.path.join(root, f))]


def run_lupdate(root, ts_file, obsolete):
    args = [lupdate(), "-silent", "-locations", "none", "-extensions", "cpp,h"]
    if obsolete:
        args.append("-no-obsolete")
    args += source_folders(root) + ["-ts", ts_file]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# Plural forms per language, as Qt counts them: Chinese has one, English two (one, other).
NUMERUS_FORMS = {"zh_CN": 1, "en": 2}


def entries(ts_file):
    """(context, source, disambiguation) -> (translation text, finished, plural forms or None).
    A text counted with %n (numerus) is finished only when each of its forms is filled in."""
    out = {}
    for context in ET.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name")
        name = CONTEXT_OF.get(name, name)
        for message in context.iter("message"):
            source = message.findtext("source")
            comment = message.findtext("comment") or ""
            t = message.find("translation")
            kind = t.get("type", "") if t is not None else "unfinished"
            text = (t.text or "") if t is not None else ""
            forms = None
            finished = kind not in ("unfinished", "obsolete", "vanished")
            if message.get("numerus") == "yes":
                forms = [n.text or "" for n in t.iter("numerusform")] if t is not None else []
                text = "".join(forms)
                finished = finished and bool(forms) and all(forms)
            out[(name, source, comment)] = (text, finished, forms)
    return out


def check(root):
    with tempfile.TemporaryDirectory() as tmp:
        wanted_file = os.path.join(tmp, "source.ts")
        run_lupdate(root, wanted_file, obsolete=True)
        wanted = entries(wanted_file)
    missing = 0
    for language in LANGUAGES:
        have = entries(os.path.join(root, "rs", language + ".ts"))
        for key in sorted(wanted):
            text, finished, forms = have.get(key, ("", False, None))
            if wanted[key][2] is not None and (forms is None or len(forms) != NUMERUS_FORMS[language]):
                finished = False   # counted with %n: needs the language's plural forms
            if wanted[key][2] is None and forms is not None:
                # Plural forms the code never chooses among: without a count Qt always shows the first.
                missing += 1
                print("%s: [%s] %r has plural forms, but the code passes no count" % (language, key[0], key[1]))
                continue
            if not finished or not text:
                missing += 1
                print("%s: no translation for [%s] %r" % (language, key[0], key[1]))
    print("%d texts in the source, %d entries missing" % (len(wanted), missing))
    return 1 if missing else 0


def write_ts(path, language, wanted, have):
    """The .ts file of one language: every wanted text, with its translation when one is known."""
    ts = ET.Element("TS", {"version": "2.1", "language": language})
    by_context = {}
    for key in sorted(wanted):
        by_context.setdefault(key[0], []).append(key)
    for name in sorted(by_context):
        context = ET.SubElement(ts, "context")
        ET.SubElement(context, "name").text = name
        for key in by_context[name]:
            message = ET.SubElement(context, "message")
            ET.SubElement(message, "source").text = key[1]
            if key[2]:
                ET.SubElement(message, "comment").text = key[2]
            text, finished, forms = have.get(key, ("", False, None))
            t = ET.SubElement(message, "translation")
            if wanted[key][2] is not None:
                # Counted with %n: one form per plural of the language (a plain text fills each).
                message.set("numerus", "yes")
                count = NUMERUS_FORMS[language]
                if forms is None:
                    forms = [text] * count
                    finished = False
                forms = (forms + [""] * count)[:count]
                for form in forms:
                    ET.SubElement(t, "numerusform").text = form
                if not finished or not all(forms):
                    t.set("type", "unfinished")
                continue
            t.text = text
            if not finished or not text:
                t.set("type", "unfinished")
    ET.indent(ts, space="    ")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        f.write(ET.tostring(ts, encoding="unicode"))
        f.write("\n")


def update(root):
    with tempfile.TemporaryDirectory() as tmp:
        wanted_file = os.path.join(tmp, "source.ts")
        run_lupdate(root, wanted_file, obsolete=True)
        wanted = entries(wanted_file)
    for language in LANGUAGES:
        path = os.path.join(root, "rs", language + ".ts")
        have = entries(path) if os.path.exists(path) else {}
        write_ts(path, language, wanted, have)
    return 0


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else "check"
    root = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
    sys.exit({"check": check, "update": update}[command](root))
