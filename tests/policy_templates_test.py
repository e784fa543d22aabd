#!/usr/bin/env python3
"""The Group Policy templates agree with themselves and with the program:
every string and presentation the ADMX names exists in each ADML (and
nothing else does), each presentation fills exactly its policy's elements,
and the value names are exactly those the program reads.

    policy_templates_test.py POLICIES_DIR SETTINGS_POLICY_H
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
KEY = r"Software\Policies\Ravelmoss"
faults = []


def fault(text):
    faults.append(text)


def refs(text, kind):
    return re.findall(r"\$\(" + kind + r"\.([A-Za-z0-9_]+)\)", text)


policies_dir, policy_header = sys.argv[1], sys.argv[2]
admx = ET.parse(f"{policies_dir}/Ravelmoss.admx").getroot()
admx_text = open(f"{policies_dir}/Ravelmoss.admx", encoding="utf-8").read()
strings_used = set(refs(admx_text, "string"))
presentations_used = set(refs(admx_text, "presentation"))

# The value names, and each policy's element ids.
value_names = set()
elements_of = {}
for policy in admx.iterfind(".//p:policies/p:policy", NS):
    name = policy.get("name")
    if policy.get("key") != KEY:
        fault(f"{name}: key {policy.get('key')}, not {KEY}")
    if policy.get("class") != "Both":
        fault(f"{name}: class {policy.get('class')}, not Both (the program reads HKLM, then HKCU)")
    parent = policy.find("p:parentCategory", NS)
    if parent is None or parent.get("ref") != "Ravelmoss":
        fault(f"{name}: not in the Ravelmoss category")
    if policy.get("valueName"):
        value_names.add(policy.get("valueName"))
    ids = set()
    for element in policy.findall("p:elements/*", NS):
        ids.add(element.get("id"))
        value_names.add(element.get("valueName"))
    elements_of[name] = ids
    match = re.fullmatch(r"\$\(presentation\.(\w+)\)", policy.get("presentation") or "")
    if ids and not match:
        fault(f"{name}: has elements but no presentation")

header = open(policy_header, encoding="utf-8").read()
block = re.search(r"namespace policyValue \{(.*?)\}", header, re.S).group(1)
program_names = set(re.findall(r'L"([A-Za-z]+)"', block))
if value_names != program_names:
    fault(f"value names {sorted(value_names)} differ from what the program reads {sorted(program_names)}")
policy_names = set(elements_of)
if policy_names != program_names:
    fault(f"policies {sorted(policy_names)} differ from the program's values {sorted(program_names)}")

for language in ("en-US", "zh-CN"):
    adml = ET.parse(f"{policies_dir}/{language}/Ravelmoss.adml").getroot()
    strings = {s.get("id"): (s.text or "") for s in adml.iterfind(".//p:stringTable/p:string", NS)}
    for missing in sorted(strings_used - set(strings)):
        fault(f"{language}: no string {missing}")
    for unused in sorted(set(strings) - strings_used):
        fault(f"{language}: string {unused} is named by no policy")
    for sid, text in strings.items():
        if not text.strip():
            fault(f"{language}: string {sid} is empty")
    presentations = {p.get("id"): p for p in adml.iterfind(".//p:presentationTable/p:presentation", NS)}
    for missing in sorted(presentations_used - set(presentations)):
        fault(f"{language}: no presentation {missing}")
    for pid, presentation in presentations.items():
        filled = {child.get("refId") for child in presentation}
        if filled != elements_of.get(pid, set()):
            fault(f"{language}: presentation {pid} fills {sorted(filled)}, the policy has {sorted(elements_of.get(pid, set()))}")

for text in faults:
    print("FAIL:", text)
if faults:
    sys.exit(1)
print(f"policy templates: {len(policy_names)} policies agree with the program")
