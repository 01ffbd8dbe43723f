"""Checks a config against the workflow's JSON Schema before anything reads its values.

Messages name the key by its path (`grid.I`), and a key the schema does not know gets the
nearest known one ("did you mean 'grid'?"). A config whose YAML shares a value between places
(an anchor and its aliases) is refused before the schema walks it: a few hundred bytes of
aliases can stand for gigabytes of values.
"""

import difflib
import os

import jsonschema
import yaml

from explore_config import ConfigError

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "schemas",
                           "config.schema.yaml")


def refuse_aliases_in_file(path):
    """The YAML events of the file, without building its values: an alias is an error."""
    with open(path, encoding="utf-8") as source:
        for event in yaml.parse(source):
            if isinstance(event, yaml.AliasEvent):
                mark = event.start_mark
                raise ConfigError(f"{path}:{mark.line + 1}: YAML aliases (*{event.anchor}) are "
                                  "not accepted; write the values out")


def refuse_shared_values(config):
    """A value reached twice is an alias, however the config was read: refused, in time linear
    in the distinct values."""
    seen, pending = set(), [config]
    while pending:
        value = pending.pop()
        if isinstance(value, (dict, list)):
            if id(value) in seen:
                raise ConfigError("the config uses one value in several places (a YAML alias); "
                                  "write the values out")
            seen.add(id(value))
            pending.extend(value.values() if isinstance(value, dict) else value)


def _where(path):
    return ".".join(str(part) for part in path) or "the config"


def _unknown_keys(error):
    properties = error.schema.get("properties", {})
    known = list(properties)
    also = {name: key for key, schema in properties.items() for name in schema.get("also", [])}
    for key in error.instance:
        if key in known:
            continue
        close = [also[key]] if key in also else difflib.get_close_matches(str(key), known, n=1,
                                                                           cutoff=0.6)
        hint = f"; did you mean '{close[0]}'?" if close else f" (known: {', '.join(known)})"
        yield f"{_where(list(error.absolute_path) + [key])}: unknown key '{key}'{hint}"


def describe(error):
    if error.validator == "additionalProperties" and error.schema.get("additionalProperties") is False:
        return next(_unknown_keys(error))
    if error.validator == "required":
        missing = [key for key in error.validator_value if key not in error.instance]
        return f"{_where(list(error.absolute_path) + [missing[0]])}: is missing"
    where = _where(error.absolute_path)
    if error.validator == "propertyNames":
        return f"{where}: name '{error.instance}' {error.schema.get('message', 'is not allowed')}"
    message = error.schema.get("message")
    return f"{where}: {error.instance!r} {message}" if message else f"{where}: {error.message}"


def load_schema():
    with open(SCHEMA_PATH, encoding="utf-8") as source:
        return yaml.safe_load(source)


def check(config, schema=None):
    """Raises ConfigError with every problem the schema finds, one per line."""
    refuse_shared_values(config)
    validator = jsonschema.Draft7Validator(schema or load_schema())
    errors = sorted(validator.iter_errors(config), key=lambda e: [str(p) for p in e.absolute_path])
    if errors:
        raise ConfigError("\n".join(dict.fromkeys(describe(e) for e in errors)))
