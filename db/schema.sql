-- Schema of the point-of-sale server (PostgreSQL 15). The server never creates or
-- migrates it: scripts/run.sh applies this file once to the local database "pos", and
-- the API tests clone every test database from a template built from it (named by a
-- hash of this file, so any change here rebuilds the template).
-- Rules: statements run in one transaction on an empty database and use
-- CREATE ... IF NOT EXISTS; ids are uuid DEFAULT gen_random_uuid(); money and
-- quantities are NUMERIC(p,s); no FOREIGN KEY constraints (the stores check relations,
-- and deletions must not be blocked by the database). One block per domain below.

-- Users: people who log in; one organization each, optionally one current outlet.
CREATE TABLE IF NOT EXISTS users (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    outlet_id       uuid,
    name            varchar(255) NOT NULL,
    email           varchar(255) NOT NULL,
    password_hash   varchar(255) NOT NULL,
    role            varchar(50) NOT NULL,
    permissions     jsonb DEFAULT '{}',
    is_active       boolean DEFAULT true,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_users_organization_id ON users (organization_id);
CREATE INDEX IF NOT EXISTS idx_users_outlet_id ON users (outlet_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_users_email ON users (email);

-- Organizations: the tenants. The e-mail is kept unique by the code only.
CREATE TABLE IF NOT EXISTS organizations (
    id           uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name         varchar(255) NOT NULL,
    email        varchar(255),
    phone_number varchar(20),
    plan_type    varchar(50) NOT NULL,
    created_at   timestamptz,
    updated_at   timestamptz
);
CREATE INDEX IF NOT EXISTS idx_organizations_email ON organizations (email);
CREATE INDEX IF NOT EXISTS idx_organizations_plan_type ON organizations (plan_type);

-- Outlets: the shops of an organization.
CREATE TABLE IF NOT EXISTS outlets (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    name            varchar(255) NOT NULL,
    address         text,
    timezone        varchar(50),
    currency        varchar(3) DEFAULT 'USD',
    tax_rate        numeric(5,4) DEFAULT 0.0000,
    is_active       boolean DEFAULT true,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_outlets_organization_id ON outlets (organization_id);

-- Outlet settings: key/value texts per outlet (the receipt printer's among them).
-- One row per outlet and key is kept by the code, which reads before it writes.
CREATE TABLE IF NOT EXISTS outlet_settings (
    id         uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    outlet_id  uuid NOT NULL,
    key        varchar(255) NOT NULL,
    value      text,
    created_at timestamptz,
    updated_at timestamptz
);
CREATE INDEX IF NOT EXISTS idx_outlet_settings_outlet_id ON outlet_settings (outlet_id);
CREATE INDEX IF NOT EXISTS idx_outlet_settings_key ON outlet_settings (key);

-- Files: objects written to the object store, one row each.
-- file_name (the object key) is kept unique by the code, which tests before it inserts.
CREATE TABLE IF NOT EXISTS files (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    user_id         uuid NOT NULL,
    file_name       varchar(255) NOT NULL,
    original_name   varchar(255) NOT NULL,
    file_url        varchar(500) NOT NULL,
    file_size       bigint NOT NULL,
    mime_type       varchar(100) NOT NULL,
    file_type       varchar(50) NOT NULL,
    upload_path     varchar(500) NOT NULL,
    is_public       boolean DEFAULT true,
    metadata        jsonb,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_files_file_name ON files (file_name);
CREATE INDEX IF NOT EXISTS idx_files_organization_id ON files (organization_id);
CREATE INDEX IF NOT EXISTS idx_files_user_id ON files (user_id);

-- Products: the sellable items of an organization's catalogue. Names and SKUs are
-- kept unique per organization by the product rules (a lookup before the write).
CREATE TABLE IF NOT EXISTS products (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    category_id     uuid NOT NULL,
    sku             varchar(100),
    name            varchar(255) NOT NULL,
    description     text,
    price           numeric(10,2) NOT NULL,
    cost            numeric(10,2) DEFAULT 0.00,
    business_type   varchar(50) DEFAULT 'restaurant',
    image_url       varchar(500),
    printer_type    varchar(50) DEFAULT 'kitchen',
    unit_id         uuid,
    has_ingredients boolean DEFAULT false,
    metadata        jsonb DEFAULT '{}',
    is_active       boolean DEFAULT true,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_products_organization_id ON products (organization_id);
CREATE INDEX IF NOT EXISTS idx_products_category_id ON products (category_id);
CREATE INDEX IF NOT EXISTS idx_products_sku ON products (sku);
CREATE INDEX IF NOT EXISTS idx_products_unit_id ON products (unit_id);

-- Product variants: a product sold with a price modifier (and maybe a cost of its own).
CREATE TABLE IF NOT EXISTS product_variants (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    product_id     uuid NOT NULL,
    name           varchar(255) NOT NULL,
    price_modifier numeric(10,2) DEFAULT 0.00,
    cost           numeric(10,2) DEFAULT 0.00,
    metadata       jsonb DEFAULT '{}',
    created_at     timestamptz,
    updated_at     timestamptz
);
CREATE INDEX IF NOT EXISTS idx_product_variants_product_id ON product_variants (product_id);

-- Inventory: the stock of a product at an outlet. One row per (outlet, product):
-- the unique index lets find-or-create run safely under concurrency.
CREATE TABLE IF NOT EXISTS inventory (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    outlet_id     uuid NOT NULL,
    product_id    uuid NOT NULL,
    quantity      bigint NOT NULL DEFAULT 0,
    reorder_level bigint DEFAULT 0,
    updated_at    timestamptz
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_inventory_outlet_product ON inventory (outlet_id, product_id);
CREATE INDEX IF NOT EXISTS idx_inventory_product_id ON inventory (product_id);

-- Product recipes: how much of an ingredient one unit of a product (or of one of
-- its variants) consumes.
CREATE TABLE IF NOT EXISTS product_recipes (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id  uuid NOT NULL,
    outlet_id        uuid,
    product_id       uuid NOT NULL,
    variant_id       uuid,
    ingredient_id    uuid NOT NULL,
    quantity         numeric(12,3) NOT NULL,
    waste_percentage numeric(5,2) DEFAULT 0,
    created_at       timestamptz,
    updated_at       timestamptz
);
CREATE INDEX IF NOT EXISTS idx_product_recipes_organization_id ON product_recipes (organization_id);
CREATE INDEX IF NOT EXISTS idx_product_recipes_outlet_id ON product_recipes (outlet_id);
CREATE INDEX IF NOT EXISTS idx_product_recipes_product_id ON product_recipes (product_id);
CREATE INDEX IF NOT EXISTS idx_product_recipes_variant_id ON product_recipes (variant_id);
CREATE INDEX IF NOT EXISTS idx_product_recipes_ingredient_id ON product_recipes (ingredient_id);

-- Orders: one sale at an outlet.
CREATE TABLE IF NOT EXISTS orders (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id  uuid NOT NULL,
    outlet_id        uuid NOT NULL,
    user_id          uuid NOT NULL,
    customer_id      uuid,
    order_number     varchar(50) NOT NULL,
    table_number     varchar(20),
    order_type       varchar(50) NOT NULL,
    status           varchar(50) DEFAULT 'pending',
    subtotal         numeric(10,2) NOT NULL,
    tax_amount       numeric(10,2) NOT NULL,
    discount_amount  numeric(10,2) DEFAULT 0.00,
    total_amount     numeric(10,2) NOT NULL,
    total_cost       numeric(10,2) DEFAULT 0.00,
    remaining_amount numeric(10,2) DEFAULT 0.00,
    payment_status   varchar(50) DEFAULT 'pending',
    refund_amount    numeric(10,2) DEFAULT 0.00,
    is_void          boolean DEFAULT false,
    is_refund        boolean DEFAULT false,
    void_reason      varchar(255),
    voided_at        timestamptz,
    voided_by        uuid,
    refund_reason    varchar(255),
    refunded_at      timestamptz,
    refunded_by      uuid,
    metadata         jsonb DEFAULT '{}',
    created_at       timestamptz,
    updated_at       timestamptz
);
CREATE INDEX IF NOT EXISTS idx_orders_organization_id ON orders (organization_id);
CREATE INDEX IF NOT EXISTS idx_orders_outlet_id ON orders (outlet_id);
CREATE INDEX IF NOT EXISTS idx_orders_user_id ON orders (user_id);
CREATE INDEX IF NOT EXISTS idx_orders_customer_id ON orders (customer_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_orders_order_number ON orders (order_number);

-- Order items: the lines of an order.
CREATE TABLE IF NOT EXISTS order_items (
    id                    uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id              uuid NOT NULL,
    product_id            uuid NOT NULL,
    product_variant_id    uuid,
    quantity              integer NOT NULL,
    unit_price            numeric(10,2) NOT NULL,
    total_price           numeric(10,2) NOT NULL,
    unit_cost             numeric(10,2) DEFAULT 0.00,
    total_cost            numeric(10,2) DEFAULT 0.00,
    refund_amount         numeric(10,2) DEFAULT 0.00,
    refund_quantity       integer DEFAULT 0,
    is_partially_refunded boolean DEFAULT false,
    is_fully_refunded     boolean DEFAULT false,
    refund_reason         varchar(255),
    refunded_at           timestamptz,
    refunded_by           uuid,
    modifiers             jsonb DEFAULT '[]',
    notes                 varchar(500),
    metadata              jsonb DEFAULT '{}',
    status                varchar(50) DEFAULT 'pending',
    created_at            timestamptz,
    updated_at            timestamptz
);
CREATE INDEX IF NOT EXISTS idx_order_items_order_id ON order_items (order_id);
CREATE INDEX IF NOT EXISTS idx_order_items_product_id ON order_items (product_id);
CREATE INDEX IF NOT EXISTS idx_order_items_product_variant_id ON order_items (product_variant_id);

-- Units: units of measure an organization defines. Never removed: deleting one
-- sets deleted_at, and the unit store skips such rows.
CREATE TABLE IF NOT EXISTS units (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    outlet_id       uuid,
    name            varchar(255) NOT NULL,
    abbreviation    varchar(50),
    is_active       boolean DEFAULT true,
    deleted_at      timestamptz,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_units_organization_id ON units (organization_id);
CREATE INDEX IF NOT EXISTS idx_units_outlet_id ON units (outlet_id);
CREATE INDEX IF NOT EXISTS idx_units_deleted_at ON units (deleted_at);

-- Ingredients: stock items with their stock and unit cost in their base unit.
CREATE TABLE IF NOT EXISTS ingredients (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id  uuid NOT NULL,
    outlet_id        uuid,
    name             varchar(255) NOT NULL,
    unit_id          uuid NOT NULL,
    cost             numeric(10,2) DEFAULT 0.00,
    stock            numeric(10,2) DEFAULT 0.00,
    is_semi_finished boolean DEFAULT false,
    is_active        boolean DEFAULT true,
    metadata         jsonb DEFAULT '{}',
    created_at       timestamptz,
    updated_at       timestamptz
);
CREATE INDEX IF NOT EXISTS idx_ingredients_organization_id ON ingredients (organization_id);
CREATE INDEX IF NOT EXISTS idx_ingredients_outlet_id ON ingredients (outlet_id);
CREATE INDEX IF NOT EXISTS idx_ingredients_unit_id ON ingredients (unit_id);

-- Ingredient unit converters: one from_unit of the ingredient equals
-- conversion_factor to_units. One active converter per ingredient and unit pair
-- is kept by the code (a lookup before the insert).
CREATE TABLE IF NOT EXISTS ingredient_unit_converters (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id   uuid NOT NULL,
    ingredient_id     uuid NOT NULL,
    from_unit_id      uuid NOT NULL,
    to_unit_id        uuid NOT NULL,
    conversion_factor numeric(15,6) NOT NULL,
    is_active         boolean DEFAULT true,
    created_at        timestamptz,
    updated_at        timestamptz,
    created_by        uuid NOT NULL,
    updated_by        uuid NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_ingredient_unit_converters_ingredient
    ON ingredient_unit_converters (organization_id, ingredient_id);

-- Categories: groups of products. Names are kept unique per organization by the
-- code (a count before the write).
CREATE TABLE IF NOT EXISTS categories (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    name            varchar(255) NOT NULL,
    description     text,
    business_type   varchar(50) DEFAULT 'restaurant',
    metadata        jsonb DEFAULT '{}',
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_categories_organization_id ON categories (organization_id);
CREATE INDEX IF NOT EXISTS idx_categories_organization_name ON categories (organization_id, name);

-- Inventory movements: the ledger of stock changes of products and ingredients.
-- Rows are only ever inserted; writers change the stock they record themselves.
CREATE TABLE IF NOT EXISTS inventory_movements (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id   uuid NOT NULL,
    outlet_id         uuid NOT NULL,
    item_id           uuid NOT NULL,
    item_type         varchar(20) NOT NULL,
    movement_type     varchar(50) NOT NULL,
    quantity          numeric(12,3) NOT NULL,
    previous_quantity numeric(12,3),
    new_quantity      numeric(12,3),
    unit_cost         numeric(12,2) DEFAULT 0.00,
    total_cost        numeric(12,2) DEFAULT 0.00,
    reference_type    varchar(50),
    reference_id      uuid,
    order_id          uuid,
    payment_id        uuid,
    user_id           uuid NOT NULL,
    reason            varchar(255),
    notes             text,
    metadata          jsonb DEFAULT '{}',
    created_at        timestamptz
);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_organization_id ON inventory_movements (organization_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_outlet_id ON inventory_movements (outlet_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_item_id ON inventory_movements (item_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_reference_id ON inventory_movements (reference_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_order_id ON inventory_movements (order_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_payment_id ON inventory_movements (payment_id);
CREATE INDEX IF NOT EXISTS idx_inventory_movements_user_id ON inventory_movements (user_id);

-- Order ingredient transactions: the ledger of ingredient use and waste per order
-- line (gross taken, net that went into the product, waste between them). Writing a
-- row changes no stock.
CREATE TABLE IF NOT EXISTS order_ingredients_transactions (
    id                 uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id    uuid NOT NULL,
    outlet_id          uuid,
    order_id           uuid NOT NULL,
    order_item_id      uuid,
    product_id         uuid NOT NULL,
    product_variant_id uuid,
    ingredient_id      uuid NOT NULL,
    gross_qty          numeric(12,3) NOT NULL,
    net_qty            numeric(12,3) NOT NULL,
    waste_qty          numeric(12,3) NOT NULL,
    unit               varchar(50) NOT NULL,
    transaction_date   timestamptz NOT NULL,
    created_by         uuid NOT NULL,
    created_at         timestamptz,
    updated_at         timestamptz
);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_organization_id ON order_ingredients_transactions (organization_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_outlet_id ON order_ingredients_transactions (outlet_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_order_id ON order_ingredients_transactions (order_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_order_item_id ON order_ingredients_transactions (order_item_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_product_id ON order_ingredients_transactions (product_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_product_variant_id ON order_ingredients_transactions (product_variant_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_ingredient_id ON order_ingredients_transactions (ingredient_id);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_transaction_date ON order_ingredients_transactions (transaction_date);
CREATE INDEX IF NOT EXISTS idx_order_ingredients_transactions_created_by ON order_ingredients_transactions (created_by);


-- Order sequences: the monthly order-number counter of an outlet. One row per
-- organization, outlet, year and month; the unique key lets the draw be a single
-- upsert that increments and returns the counter.
CREATE TABLE IF NOT EXISTS order_sequences (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    outlet_id       uuid NOT NULL,
    year            integer NOT NULL,
    month           integer NOT NULL,
    sequence_number integer NOT NULL DEFAULT 0,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_order_sequences_organization_id ON order_sequences (organization_id);
CREATE INDEX IF NOT EXISTS idx_order_sequences_outlet_id ON order_sequences (outlet_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_order_sequences_period
    ON order_sequences (organization_id, outlet_id, year, month);
-- The counter restarts per outlet and month and the number names neither, so an
-- order number is unique within its organization and outlet, not across them.
DROP INDEX IF EXISTS idx_orders_order_number;
CREATE UNIQUE INDEX IF NOT EXISTS idx_orders_outlet_order_number
    ON orders (organization_id, outlet_id, order_number);
CREATE INDEX IF NOT EXISTS idx_orders_order_number ON orders (order_number);
CREATE INDEX IF NOT EXISTS idx_orders_created_at ON orders (created_at);

-- Payments: money taken against one order with one payment method.
CREATE TABLE IF NOT EXISTS payments (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    order_id          uuid NOT NULL,
    payment_method_id uuid NOT NULL,
    amount            numeric(10,2) NOT NULL,
    status            varchar(50) DEFAULT 'pending',
    transaction_id    varchar(255),
    split_number      integer DEFAULT 1,
    split_total       integer DEFAULT 1,
    split_type        varchar(20),
    split_description varchar(255),
    refund_amount     numeric(10,2) DEFAULT 0.00,
    refund_reason     varchar(255),
    refunded_at       timestamptz,
    refunded_by       uuid,
    metadata          jsonb DEFAULT '{}',
    created_at        timestamptz,
    updated_at        timestamptz
);
CREATE INDEX IF NOT EXISTS idx_payments_order_id ON payments (order_id);
CREATE INDEX IF NOT EXISTS idx_payments_payment_method_id ON payments (payment_method_id);

-- Payment order items: the units and money of one order line that a split
-- payment covers.
CREATE TABLE IF NOT EXISTS payment_order_items (
    id            uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    payment_id    uuid NOT NULL,
    order_item_id uuid NOT NULL,
    quantity      integer NOT NULL DEFAULT 0,
    amount        numeric(10,2) NOT NULL,
    created_at    timestamptz,
    updated_at    timestamptz
);
CREATE INDEX IF NOT EXISTS idx_payment_order_items_payment_id ON payment_order_items (payment_id);
CREATE INDEX IF NOT EXISTS idx_payment_order_items_order_item_id ON payment_order_items (order_item_id);
-- Payment methods: the ways an organization takes money. Names are kept unique
-- per organization by the code (a count before the write).
CREATE TABLE IF NOT EXISTS payment_methods (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    name            varchar(100) NOT NULL,
    type            varchar(50) NOT NULL,
    processor       varchar(100),
    configuration   jsonb DEFAULT '{}',
    is_active       boolean DEFAULT true,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_payment_methods_organization_id ON payment_methods (organization_id);

-- Customers: the people an organization sells to. An e-mail address names one
-- customer within an organization (NULLs do not collide); at most one customer of
-- an organization is the default, moved by the code in one transaction.
CREATE TABLE IF NOT EXISTS customers (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    name            varchar(255) NOT NULL,
    email           varchar(255),
    phone           varchar(20),
    address         varchar(500),
    is_default      boolean DEFAULT false,
    is_active       boolean DEFAULT true,
    metadata        jsonb DEFAULT '{}',
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_customers_organization_id ON customers (organization_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_customers_organization_email ON customers (organization_id, email);
CREATE UNIQUE INDEX IF NOT EXISTS idx_customers_one_default ON customers (organization_id) WHERE is_default;

-- Tables: the dining tables of an outlet on its floor plan. An occupied table
-- names the order occupying it.
CREATE TABLE IF NOT EXISTS tables (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    outlet_id       uuid NOT NULL,
    table_name      varchar(100) NOT NULL,
    start_time      timestamptz,
    status          varchar(50) DEFAULT 'available',
    order_id        uuid,
    payment_amount  numeric(10,2) DEFAULT 0.00,
    position_x      numeric(10,2) DEFAULT 0.00,
    position_y      numeric(10,2) DEFAULT 0.00,
    capacity        bigint DEFAULT 4,
    is_active       boolean DEFAULT true,
    metadata        jsonb DEFAULT '{}',
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_tables_organization_id ON tables (organization_id);
CREATE INDEX IF NOT EXISTS idx_tables_outlet_id ON tables (outlet_id);
CREATE INDEX IF NOT EXISTS idx_tables_order_id ON tables (order_id);


-- Chart-of-account types: one list shared by every organization (no
-- organization column); a type's code is unique across the system.
CREATE TABLE IF NOT EXISTS chart_of_account_types (
    id          uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    name        varchar(100) NOT NULL,
    code        varchar(10) NOT NULL UNIQUE,
    description text,
    is_active   boolean DEFAULT true,
    created_at  timestamptz,
    updated_at  timestamptz
);

-- Charts of accounts: an organization's classification entries, of the whole
-- organization (outlet_id NULL) or of one outlet, nested through parent_id. A
-- code is unique within (organization, outlet or none); the index closes the
-- race between the rules' check and the write.
CREATE TABLE IF NOT EXISTS chart_of_accounts (
    id                       uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id          uuid NOT NULL,
    outlet_id                uuid,
    chart_of_account_type_id uuid NOT NULL,
    parent_id                uuid,
    name                     varchar(255) NOT NULL,
    code                     varchar(20) NOT NULL,
    description              text,
    is_active                boolean DEFAULT true,
    is_system                boolean DEFAULT false,
    created_at               timestamptz,
    updated_at               timestamptz
);
CREATE INDEX IF NOT EXISTS idx_chart_of_accounts_organization_id ON chart_of_accounts (organization_id);
CREATE INDEX IF NOT EXISTS idx_chart_of_accounts_outlet_id ON chart_of_accounts (outlet_id);
CREATE INDEX IF NOT EXISTS idx_chart_of_accounts_chart_of_account_type_id ON chart_of_accounts (chart_of_account_type_id);
CREATE INDEX IF NOT EXISTS idx_chart_of_accounts_parent_id ON chart_of_accounts (parent_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_chart_of_accounts_scope_code
    ON chart_of_accounts (organization_id, outlet_id, code) NULLS NOT DISTINCT;

-- Accounts: numbered money accounts of an organization (or one of its outlets)
-- filed under a chart of account, with an opening and a current balance. A
-- number is unique within (organization, outlet or none).
CREATE TABLE IF NOT EXISTS accounts (
    id                  uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id     uuid NOT NULL,
    outlet_id           uuid,
    chart_of_account_id uuid NOT NULL,
    name                varchar(255) NOT NULL,
    number              varchar(50) NOT NULL,
    account_type        varchar(20) NOT NULL,
    opening_balance     numeric(15,2) DEFAULT 0.00,
    current_balance     numeric(15,2) DEFAULT 0.00,
    description         text,
    is_active           boolean DEFAULT true,
    is_system           boolean DEFAULT false,
    created_at          timestamptz,
    updated_at          timestamptz
);
CREATE INDEX IF NOT EXISTS idx_accounts_organization_id ON accounts (organization_id);
CREATE INDEX IF NOT EXISTS idx_accounts_outlet_id ON accounts (outlet_id);
CREATE INDEX IF NOT EXISTS idx_accounts_chart_of_account_id ON accounts (chart_of_account_id);
CREATE UNIQUE INDEX IF NOT EXISTS idx_accounts_scope_number
    ON accounts (organization_id, outlet_id, number) NULLS NOT DISTINCT;


-- Vendors: the suppliers an organization buys from. Names, and non-empty e-mail
-- addresses, are kept unique per organization by the code (a lookup before the write).
CREATE TABLE IF NOT EXISTS vendors (
    id              uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id uuid NOT NULL,
    name            varchar(255) NOT NULL,
    email           varchar(255),
    phone_number    varchar(20),
    address         text,
    contact_person  varchar(255),
    tax_number      varchar(50),
    payment_terms   varchar(100),
    notes           text,
    is_active       boolean NOT NULL DEFAULT true,
    created_at      timestamptz,
    updated_at      timestamptz
);
CREATE INDEX IF NOT EXISTS idx_vendors_organization_id ON vendors (organization_id);
CREATE INDEX IF NOT EXISTS idx_vendors_organization_name ON vendors (organization_id, name);

-- Purchase orders: what an organization orders from one of its vendors, with one
-- line per ingredient and links to stored files. po_number is kept unique per
-- organization by the code; total_amount is the sum of the lines' amounts.
CREATE TABLE IF NOT EXISTS purchase_orders (
    id               uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    organization_id  uuid NOT NULL,
    vendor_id        uuid NOT NULL,
    po_number        varchar(50) NOT NULL,
    transaction_date date NOT NULL,
    due_date         date NOT NULL,
    reference        varchar(100),
    status           varchar(20) NOT NULL DEFAULT 'draft',
    message          text,
    total_amount     numeric(15,2) NOT NULL DEFAULT 0,
    created_at       timestamptz,
    updated_at       timestamptz
);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_organization_id ON purchase_orders (organization_id);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_vendor_id ON purchase_orders (vendor_id);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_organization_po_number ON purchase_orders (organization_id, po_number);
CREATE INDEX IF NOT EXISTS idx_purchase_orders_organization_status ON purchase_orders (organization_id, status);

CREATE TABLE IF NOT EXISTS purchase_order_items (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    purchase_order_id uuid NOT NULL,
    ingredient_id     uuid NOT NULL,
    description       text,
    quantity          numeric(10,3) NOT NULL,
    unit_id           uuid NOT NULL,
    amount            numeric(15,2) NOT NULL,
    created_at        timestamptz,
    updated_at        timestamptz
);
CREATE INDEX IF NOT EXISTS idx_purchase_order_items_purchase_order_id ON purchase_order_items (purchase_order_id);

CREATE TABLE IF NOT EXISTS purchase_order_attachments (
    id                uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    purchase_order_id uuid NOT NULL,
    file_id           uuid NOT NULL,
    created_at        timestamptz
);
CREATE INDEX IF NOT EXISTS idx_purchase_order_attachments_purchase_order_id ON purchase_order_attachments (purchase_order_id);


-- Vouchers: the entries of the lucky draw, shared by every organization. Rows are
-- loaded from outside; the system only marks winners.
CREATE TABLE IF NOT EXISTS vouchers (
    id            bigserial PRIMARY KEY,
    name          varchar(100) NOT NULL,
    email         varchar(255) NOT NULL,
    phone_number  varchar(20) NOT NULL,
    voucher_code  varchar(50) NOT NULL,
    winner_number bigint NOT NULL DEFAULT 0,
    is_winner     boolean NOT NULL DEFAULT false
);
CREATE INDEX IF NOT EXISTS idx_vouchers_voucher_code ON vouchers (voucher_code);
CREATE INDEX IF NOT EXISTS idx_vouchers_winner_number ON vouchers (winner_number);
