-- The statements of GET /api/v1/users/:id, as the server runs them: the token
-- check's reload of the caller, then the read of the requested user (here the
-- caller itself). pgbench -M prepared binds :uid as a parameter, as the server does.
SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, created_at, updated_at FROM users WHERE id = :uid ORDER BY id LIMIT 1;
SELECT id, organization_id, outlet_id, name, email, password_hash, role, permissions, is_active, created_at, updated_at FROM users WHERE id = :uid ORDER BY id LIMIT 1;
