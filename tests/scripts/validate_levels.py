#!/usr/bin/env python3
"""Validates level files against the level schema with Debian's python3-jsonschema.

Usage: validate_levels.py SCHEMA FILE...  Prints one line per file, "valid FILE"
or "invalid FILE: MESSAGE", and exits 0 unless the schema itself is broken.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8-sig") as f:
            document = json.load(f)
        error = jsonschema.exceptions.best_match(validator.iter_errors(document))
        if error is None:
            print("valid " + path)
        else:
            print("invalid " + path + ": " + error.message)


if __name__ == "__main__":
    main()
