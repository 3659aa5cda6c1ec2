"""The load driver's plan (bench/load_driver.cpp) for the order benchmarks.

  plan.py CONNECTIONS SECONDS FLOWS [REPORT_EVERY_S] KIND[:WEIGHT]...

FLOWS is the number of flows per connection (0: as many as fit in SECONDS).
REPORT_EVERY_S, when given as a number, asks for an interval line that often.
The environment names the tenant (bench/lib.sh, bench_order_catalogue): PORT,
TOKEN, OUTLET, USER_ID, PAYMENT_METHOD, PRODUCTS, RECIPE_PRODUCTS, SERVER_PID.

Kinds: order (creation, then its payment), create (creation alone),
product (GET a product by id), user (GET the caller by id), products and orders
(the first page of each list, 10 rows), adjust (a stock adjustment of +1 or -1).
"""
import json
import os
import sys


def bench_id(kind, n):
    return f"00000000-0000-4000-{kind}-{n:012d}"


env = os.environ
products, recipes = int(env["PRODUCTS"]), int(env["RECIPE_PRODUCTS"])
half = products // 2
outlet = env["OUTLET"]

create = {"name": "create", "method": "POST", "path": "/api/v1/orders",
          "body": {"outlet_id": outlet, "order_type": "takeout",
                   "order_items": ["{{=pick:plain}}", "{{=pick:variant}}", "{{=pick:recipe}}"]},
          "capture": {"order_id": "/data/id", "amount": "/data/total_amount"}}
pay = {"name": "pay", "method": "POST", "path": "/api/v1/payments",
       "body": {"order_id": "{{order_id}}", "payment_method_id": env["PAYMENT_METHOD"], "amount": "{{=amount}}"}}
KINDS = {
    "order": [create, pay],
    "create": [create],
    "product": [{"name": "product", "path": "/api/v1/products/{{pick:product_id}}"}],
    "user": [{"name": "user", "path": "/api/v1/users/" + env["USER_ID"]}],
    "products": [{"name": "products", "path": "/api/v1/products?page=1&limit=10"}],
    "orders": [{"name": "orders", "path": "/api/v1/orders?page=1&limit=10"}],
    "adjust": [{"name": "adjust", "method": "POST", "path": "/api/v1/inventory/adjust",
                "body": {"outlet_id": outlet, "product_id": "{{pick:product_id}}", "delta": "{{=pick:delta}}",
                         "reason": "count"}}],
}

args = sys.argv[1:]
connections, seconds, flows = int(args[0]), float(args[1]), int(args[2])
args = args[3:]
report_every = 0.0
if args and args[0].replace(".", "", 1).isdigit():
    report_every, args = float(args[0]), args[1:]
kinds = []
for arg in args:
    name, _, weight = arg.partition(":")
    kinds.append({"name": name, "weight": float(weight or 1), "steps": KINDS[name]})

print(json.dumps({
    "port": int(env["PORT"]), "connections": connections, "duration_s": seconds,
    "flows_per_connection": flows, "report_every_s": report_every, "pid": int(env.get("SERVER_PID") or 0),
    "headers": {"Authorization": "Bearer " + env["TOKEN"]},
    "lists": {
        "plain": [json.dumps({"product_id": bench_id("8000", n), "quantity": 1}) for n in range(1, half + 1)],
        "variant": [json.dumps({"product_id": bench_id("8000", n), "product_variant_id": bench_id("9001", n),
                                "quantity": 2}) for n in range(half + 1, products + 1)],
        "recipe": [json.dumps({"product_id": bench_id("8001", n), "quantity": 1}) for n in range(1, recipes + 1)],
        "product_id": [bench_id("8000", n) for n in range(1, products + 1)],
        "delta": ["1", "-1"],
    },
    "kinds": kinds,
}))
